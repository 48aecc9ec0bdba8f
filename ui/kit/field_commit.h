#pragma once
// Typed text reaches a window's fields only when their editing ends: a line
// edit stores on editingFinished, a spin box without keyboard tracking takes
// its value on leaving. The kit's buttons (kvn::Btn, the windows' OK, Apply
// and Save) take no keyboard focus, so their click would leave the field
// being typed in unfinished and its text unread: each click finishes that
// field first. Multi-line text boxes store as they change and keep their
// focus, so tool buttons can act on their selection.
class QAbstractButton;
class QWidget;

namespace kvn {

// Ends the editing of the text or number field that has the keyboard focus
// inside `window`, as a focus-taking button's click would: its
// editing-finished handlers run now.
void commitFocusedField(QWidget* window);

// Makes `button` run commitFocusedField on its window before any other
// handler of its click (connect this first).
void commitFieldsOnClick(QAbstractButton* button);

}  // namespace kvn
