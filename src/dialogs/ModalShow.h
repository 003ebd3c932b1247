#pragma once
// Runs a dialog modally through the program's modal hook. When this returns
// the dialog has closed: a hook that returns without closing it counts as the
// close box (reject).
#include "platform/Modal.h"

#include <QDialog>
#include <QPointer>

namespace DialogForm {

// `current` is the dialog's accessor slot: it still points at the dialog
// while the dialog is open.
template <class D>
void showModal(D *dialog, const QPointer<D> &current)
{
    QPointer<D> guard(dialog);
    if (dialog->isVisible())
        dialog->hide(); // a box shown without waiting becomes modal
    Modal::exec(dialog);
    if (guard && current.data() == guard.data())
        guard->reject();
}

} // namespace DialogForm
