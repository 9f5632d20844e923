/* Zolvane.dll (zolvane.so) as its host sees it: the 27 exports and the record they take.
 *
 * This is the one declaration of the library's interface. A host includes it (from C or C++) and loads the
 * library at run time by the names below; the library's own exports.cpp includes it too, so that the
 * compiler holds each definition to its declaration here. Every export uses the standard Windows calling
 * convention; on Windows the names are undecorated and each has the fixed ordinal given beside it, from the
 * one export list of the build (bridge/Exports.cmake). A C++ host takes an export's pointer type as
 * `decltype(&Init)`.
 *
 * Texts are windows-1251 and zero-terminated; a host's string result arrives as the address of its string
 * variable (GetLastErrorMessage). */
#ifndef ZOLVANE_ZOLVANE_H
#define ZOLVANE_ZOLVANE_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifndef ZFK_STDCALL
#if defined(_WIN32)
#define ZFK_STDCALL __stdcall
#else
#define ZFK_STDCALL __attribute__((stdcall))
#endif
#endif

#if defined(_WIN32)
#define ZOLVANE_API
#else
#define ZOLVANE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* The register's status, as the lower driver answers it and GetZFKStatus hands it on: 108 bytes, packed,
 * 32-bit addresses. */
typedef struct ZFKStatus {
  uint32_t Size; /* 108, set before every call */
  uint8_t NotReady;
  uint8_t Busy;
  uint8_t CannotPrintUnfiscal;
  int32_t QueueSize;
  uint8_t DrawerOpened;
  uint8_t ShiftState;
  struct ZFKSerialNum {
    uint8_t Length;
    char Chars[35];
  } SerialNum;
  uint16_t LastShiftNum;
  int32_t LastDocNum;
  int32_t LastReceiptNum;
  int64_t SaledValue;
  int64_t CashRegValue;
  int32_t PaperStatus;
  uint32_t XMLBuffer; /* address of a zero-terminated answer, or 0 */
  int32_t XMLBufferSize;
  uint8_t EKLZNearEnd;
  int32_t OFDUnsentCount;
  int32_t OFDOldestUnsent;
  int32_t OFDOldestUnsentTime;
  int32_t InternalDate;
  int32_t InternalTime;
} ZFKStatus;

#pragma pack(pop)

/* The exports, with their ordinals. */
ZOLVANE_API int32_t ZFK_STDCALL GetZFKStatus(int32_t Number, ZFKStatus* Status, int32_t Fields); /* 1 */
ZOLVANE_API int32_t ZFK_STDCALL GetPaperStatus(void);                                            /* 2 */
ZOLVANE_API int32_t ZFK_STDCALL PrintCorrectionReceipt(const char* ParamStr);                    /* 3 */
ZOLVANE_API int32_t ZFK_STDCALL SetInstance(const char* ParamStr);                               /* 4 */
ZOLVANE_API int32_t ZFK_STDCALL GetLastDocNumberFromDrv(void);                                   /* 5 */
ZOLVANE_API int32_t ZFK_STDCALL OpenDrawer(int32_t DrawerNum);                                   /* 6 */
ZOLVANE_API bool ZFK_STDCALL SetFiscReg(const char* NewFiscReg);                                 /* 7 */
ZOLVANE_API int32_t ZFK_STDCALL PrintText(const char* ASeq, const char* ParamStr);               /* 8 */
ZOLVANE_API int32_t ZFK_STDCALL PrintLine(const char* ALine, const char* ParamStr);              /* 9 */
ZOLVANE_API int32_t ZFK_STDCALL Command(char* ParamStr);                                         /* 10 */
ZOLVANE_API int32_t ZFK_STDCALL GetLastWarningMessage(char* Dest);                               /* 11 */
ZOLVANE_API int32_t ZFK_STDCALL GetErrorMessage(int32_t Error, char* Dest);                      /* 12 */
ZOLVANE_API int32_t ZFK_STDCALL GetLastErrorMessageEx(char* Dest);                               /* 13 */
ZOLVANE_API void ZFK_STDCALL GetLastErrorMessage(char** Result);                                 /* 14 */
ZOLVANE_API bool ZFK_STDCALL ShowError(int32_t Error);                                           /* 15 */
ZOLVANE_API int32_t ZFK_STDCALL PrintOpenShiftReport(const char* ParamStr);                      /* 16 */
ZOLVANE_API int32_t ZFK_STDCALL PrintZReport(const char* ParamStr);                              /* 17 */
ZOLVANE_API int32_t ZFK_STDCALL PrintXReport(const char* ParamStr);                              /* 18 */
ZOLVANE_API int32_t ZFK_STDCALL ReturnGoods(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                            double CardSum4, const char* ParamStr);              /* 19 */
ZOLVANE_API int32_t ZFK_STDCALL EndFiscalReceipt(double CashSum, double CardSum1, double CardSum2,
                                                 double CardSum3, double CardSum4,
                                                 const char* ParamStr);                          /* 20 */
ZOLVANE_API int32_t ZFK_STDCALL Disc_OR_Prem(double Sum, int32_t SumItem, const char* Code, const char* Name,
                                             const char* ParamStr);                              /* 21 */
ZOLVANE_API int32_t ZFK_STDCALL PrintReceiptItem(const char* Description, double Quantity, double UnitPrice,
                                                 int32_t VATNumber, const char* UnitMeasure, int32_t Section,
                                                 const char* ParamStr);                          /* 22 */
ZOLVANE_API int32_t ZFK_STDCALL BeginFiscalReceipt(const char* ParamStr);                        /* 23 */
ZOLVANE_API int32_t ZFK_STDCALL ResetReceipt(const char* ParamStr);                              /* 24 */
ZOLVANE_API bool ZFK_STDCALL PosInit(const char* ParamStr);                                      /* 25 */
ZOLVANE_API void ZFK_STDCALL Done(void);                                                         /* 26 */
ZOLVANE_API bool ZFK_STDCALL Init(void);                                                         /* 27 */

#ifdef __cplusplus
}
#endif

#endif /* ZOLVANE_ZOLVANE_H */
