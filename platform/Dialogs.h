// The operator dialogs: the platform's modal confirmation box with chosen buttons, and its plain box with OK.
//
// The fiscal bridge asks the operator through these when a lower driver wants a question answered or a
// notice shown, and shows error texts with them. On Windows they are real modal boxes; on Linux there is no
// desktop. On both, a test (or a host-side tool) can install an operator function: every box is then handed
// to it instead of being shown, and its answer is the pressed button's result. Without one, the Linux build
// answers as a box closed without a choice.
//
// Texts are 8-bit windows-1251, as everywhere in the library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zplat {

// One button of the message dialog. A button set has bit i for `kDialogButtons[i]`.
struct DialogButton {
  const char* Caption;  // "&" marks the keyboard letter
  int32_t Result;       // the box's answer when pressed; 0: the button does not close the box
};
constexpr int kDialogButtonCount = 11;
extern const DialogButton kDialogButtons[kDialogButtonCount];
// The bits of a button set that name a button; the others are ignored.
constexpr uint16_t kDialogButtonBits = 0x07FF;

// Bits of the common buttons, for callers that build a set.
constexpr uint16_t kButtonYes = 1u << 0;
constexpr uint16_t kButtonNo = 1u << 1;
constexpr uint16_t kButtonOK = 1u << 2;
constexpr uint16_t kButtonCancel = 1u << 3;
constexpr uint16_t kButtonHelp = 1u << 10;

// The answer of a confirmation box that the operator closed without pressing a button (the close box or
// Escape): the Cancel answer, as the platform's dialog gives it. A box that cannot be shown answers the same.
constexpr int32_t kDialogClosedWithoutChoice = 2;

// The titles of the confirmation box and of its warning kind.
extern const char* const kConfirmationTitle;
extern const char* const kWarningTitle;

enum class DialogKind { Confirmation, Plain };

// What a box would show.
struct DialogRequest {
  DialogKind Kind;
  std::string Title;
  std::string Text;
  uint16_t Buttons;  // offered buttons (bits of kDialogButtons); kButtonOK for a plain box
};

// Answers a box in the operator's place: the result of the button it presses (or
// kDialogClosedWithoutChoice for closing it without a choice). A plain box ignores the answer.
using DialogOperator = std::function<int32_t(const DialogRequest&)>;

// Installs `op` (an empty function removes it) and answers the one installed before.
DialogOperator SetDialogOperator(DialogOperator op);
// Frees the record of the operator function, and the function with it, at an unload that the process
// outlives, after the library's shut-down: nothing of it stays behind. A box shown after it makes a new one.
void ReleaseDialogOperator();

// The modal confirmation box with the buttons of `buttons` (bits 11 to 15 ignored): answers the result of
// the button pressed.
int32_t MessageDlg(const std::string& text, uint16_t buttons);
// The same box of the warning kind, under the warning title.
int32_t WarningDlg(const std::string& text, uint16_t buttons);
// The plain modal box with OK; returns when it is closed.
void ShowMessage(const std::string& text);

// Installs an operator function for one scope, then puts back the one before.
class ScopedDialogOperator {
 public:
  explicit ScopedDialogOperator(DialogOperator op) : previous_(SetDialogOperator(std::move(op))) {}
  ~ScopedDialogOperator() { SetDialogOperator(std::move(previous_)); }
  ScopedDialogOperator(const ScopedDialogOperator&) = delete;
  ScopedDialogOperator& operator=(const ScopedDialogOperator&) = delete;

 private:
  DialogOperator previous_;
};

namespace detail {
// The backend's box for a request that no operator function answered.
int32_t ShowDialogBox(const DialogRequest& request);
}  // namespace detail

}  // namespace zplat
