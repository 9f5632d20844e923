// The Win32 backend of the operator dialogs: a modal box built from an in-memory dialog template, so that
// its buttons carry the captions and answer numbers of the message dialog whatever the system's language.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/Dialogs.h"

namespace zplat::detail {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(1251, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(1251, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
  return w;
}

// A dialog template in memory: the header, then each item aligned to four bytes.
class TemplateBuilder {
 public:
  void Header(DWORD style, short cx, short cy, const std::wstring& title, WORD items) {
    Dword(style);
    Dword(0);  // extended style
    words_.push_back(items);
    Short(0);
    Short(0);
    Short(cx);
    Short(cy);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    String(title);
    words_.push_back(8);  // font size, for DS_SETFONT
    String(L"MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const std::wstring& text) {
    if (words_.size() % 2) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Short(x);
    Short(y);
    Short(cx);
    Short(cy);
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    String(text);
    words_.push_back(0);  // no creation data
  }
  const DLGTEMPLATE* Get() {
    // DialogBoxIndirect wants the template itself DWORD-aligned.
    dwords_.assign((words_.size() + 1) / 2, 0);
    memcpy(dwords_.data(), words_.data(), words_.size() * sizeof(WORD));
    return reinterpret_cast<const DLGTEMPLATE*>(dwords_.data());
  }

 private:
  void Dword(DWORD v) {
    words_.push_back(LOWORD(v));
    words_.push_back(HIWORD(v));
  }
  void Short(short v) { words_.push_back(static_cast<WORD>(v)); }
  void String(const std::wstring& s) {
    for (wchar_t c : s) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
  }
  std::vector<WORD> words_;
  std::vector<DWORD> dwords_;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kIconId = 900;
constexpr WORD kTextId = 901;
constexpr WORD kHelpId = 902;  // not an answer: the help button keeps the box open
const LPCWSTR kQuestionIcon = MAKEINTRESOURCEW(32514);  // IDI_QUESTION

INT_PTR CALLBACK ConfirmationProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      SendDlgItemMessageW(dlg, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, kQuestionIcon)), 0);
      return TRUE;
    case WM_COMMAND: {
      WORD id = LOWORD(wp);
      // Escape and the close box send IDCANCEL: the box is closed without a choice.
      if (id == IDCANCEL) {
        EndDialog(dlg, kDialogClosedWithoutChoice);
        return TRUE;
      }
      uint16_t offered = static_cast<uint16_t>(GetWindowLongPtrW(dlg, DWLP_USER));
      for (int i = 0; i < kDialogButtonCount; ++i) {
        if ((offered & (1u << i)) && kDialogButtons[i].Result != 0 && kDialogButtons[i].Result == id) {
          EndDialog(dlg, id);
          return TRUE;
        }
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int32_t ShowConfirmation(const DialogRequest& request) {
  std::wstring text = Wide(request.Text);
  // Dialog units: a text column of 230, about 55 characters a line, 8 units a line.
  int lines = 0;
  size_t start = 0;
  for (;;) {
    size_t eol = text.find(L'\n', start);
    size_t len = (eol == std::wstring::npos ? text.size() : eol) - start;
    lines += 1 + static_cast<int>(len / 55);
    if (eol == std::wstring::npos) break;
    start = eol + 1;
  }
  if (lines > 40) lines = 40;
  int textHeight = lines * 8 < 20 ? 20 : lines * 8;

  std::vector<int> shown;
  for (int i = 0; i < kDialogButtonCount; ++i)
    if (request.Buttons & (1u << i)) shown.push_back(i);
  const int buttonWidth = 60, buttonHeight = 14, gap = 4, margin = 7;
  int rowWidth = shown.empty() ? 0 : static_cast<int>(shown.size()) * (buttonWidth + gap) - gap;
  int width = 32 + 230 + 2 * margin;
  if (rowWidth + 2 * margin > width) width = rowWidth + 2 * margin;
  int buttonsTop = margin + textHeight + 10;
  int height = buttonsTop + buttonHeight + margin;

  TemplateBuilder t;
  t.Header(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_SETFOREGROUND,
           static_cast<short>(width), static_cast<short>(height), Wide(request.Title),
           static_cast<WORD>(2 + shown.size()));
  t.Item(SS_ICON, margin, margin, 20, 20, kIconId, kStaticClass, L"");
  t.Item(SS_LEFT | SS_NOPREFIX, margin + 32, margin, 230, static_cast<short>(textHeight), kTextId, kStaticClass, text);
  int x = (width - rowWidth) / 2;
  bool first = true;
  for (int i : shown) {
    WORD id = kDialogButtons[i].Result != 0 ? static_cast<WORD>(kDialogButtons[i].Result) : kHelpId;
    t.Item((first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, static_cast<short>(x),
           static_cast<short>(buttonsTop), buttonWidth, buttonHeight, id, kButtonClass, Wide(kDialogButtons[i].Caption));
    first = false;
    x += buttonWidth + gap;
  }
  INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), GetActiveWindow(), ConfirmationProc,
                                      static_cast<LPARAM>(request.Buttons));
  // A box that cannot be made (no desktop) answers like one closed without a choice.
  if (r <= 0) return kDialogClosedWithoutChoice;
  return static_cast<int32_t>(r);
}

}  // namespace

int32_t ShowDialogBox(const DialogRequest& request) {
  if (request.Kind == DialogKind::Confirmation) return ShowConfirmation(request);
  MessageBoxW(GetActiveWindow(), Wide(request.Text).c_str(), Wide(request.Title).c_str(), MB_OK);
  return 1;
}

}  // namespace zplat::detail
