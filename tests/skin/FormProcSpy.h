// A test's procedure put into a form's WindowProc before the provider's: it sees each message that
// reaches the form's own procedure first, and either keeps it (answering it itself) or passes it on.
#pragma once
#include "vcl/gui/Form.h"
#include "vcl/gui/Messages.h"

namespace skintest {

class TFormProcSpy {
 public:
  explicit TFormProcSpy(TForm* form) : form_(form) {}
  virtual ~TFormProcSpy() = default;
  // The procedure to install (form->SetWindowProc, or as the provider's saved one).
  TWndMethod Method() { return TWndMethod(this, &TFormProcSpy::WndProc); }

 protected:
  // Sees the message before the form does; true keeps it from the form.
  virtual bool Keep(TMessage& message) = 0;

 private:
  void WndProc(TMessage& message) {
    if (!Keep(message)) form_->WndProc(message);
  }
  TForm* form_;
};

}  // namespace skintest
