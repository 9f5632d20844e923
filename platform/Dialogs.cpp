// The portable half of the operator dialogs: the button table and the operator function.
#include "platform/Dialogs.h"

#include <mutex>

#include "platform/Env.h"
#include "platform/Mutex.h"

namespace zplat {

const DialogButton kDialogButtons[kDialogButtonCount] = {
    {"&Да", 6},         {"&Нет", 7},          {"OK", 1},   {"Отмена", 2},       {"&Прервать", 3},
    {"&Повторить", 4},  {"&Игнорировать", 5}, {"&Все", 8}, {"Нет для всех", 9}, {"Да для всех", 10},
    {"&Помощь", 0},
};

const char* const kConfirmationTitle = "Подтверждение";
const char* const kWarningTitle = "Предупреждение";

namespace {
Mutex g_operatorLock;
// Not destroyed with the statics: boxes may come during the shut-down, which at the process end may run
// after the run time has destroyed them. ReleaseDialogOperator frees it.
DialogOperator* g_operator = nullptr;
DialogOperator& Operator() {
  if (!g_operator) g_operator = new DialogOperator;
  return *g_operator;
}

// The plain box carries the module's name, as the platform's plain box shows its application title.
std::string PlainTitle() {
  std::string name = GetEnv()->ModuleFileName();
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

int32_t Present(const DialogRequest& request) {
  DialogOperator op;
  {
    std::lock_guard<zplat::Mutex> hold(g_operatorLock);
    op = Operator();
  }
  // The operator function runs unlocked: it may itself install another one.
  if (op) return op(request);
  return detail::ShowDialogBox(request);
}
}  // namespace

DialogOperator SetDialogOperator(DialogOperator op) {
  std::lock_guard<zplat::Mutex> hold(g_operatorLock);
  DialogOperator previous = std::move(Operator());
  Operator() = std::move(op);
  return previous;
}

void ReleaseDialogOperator() {
  DialogOperator* op;
  {
    std::lock_guard<zplat::Mutex> hold(g_operatorLock);
    op = g_operator;
    g_operator = nullptr;
  }
  // What the function holds is destroyed outside the lock.
  delete op;
}

int32_t MessageDlg(const std::string& text, uint16_t buttons) {
  return Present({DialogKind::Confirmation, kConfirmationTitle, text, static_cast<uint16_t>(buttons & kDialogButtonBits)});
}

int32_t WarningDlg(const std::string& text, uint16_t buttons) {
  return Present({DialogKind::Confirmation, kWarningTitle, text, static_cast<uint16_t>(buttons & kDialogButtonBits)});
}

void ShowMessage(const std::string& text) { Present({DialogKind::Plain, PlainTitle(), text, kButtonOK}); }

}  // namespace zplat
