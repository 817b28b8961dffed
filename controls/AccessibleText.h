#pragma once

#include <QString>

class QWidget;

namespace velmira {

// How a message reaches a screen reader. A status line reads as a status bar, a notice over a
// list as an alert; either has its message as its name and as its text, and a new message is
// announced as a change of that text, which carries the new words, so a reader speaks it
// without the user going to look.
enum class SpokenRole { Status, Alert };

// Widgets of the class (by its meta-object's name) are exposed with the role. Registering the
// same class again changes nothing.
void registerSpokenText(const char* className, SpokenRole role);

// Tells a screen reader that the widget's message is now after (it was before). A message said
// again is announced again: it answers a new request.
void announceText(QWidget* widget, const QString& before, const QString& after);

// Combo boxes of the class are named by their accessible name, with the entry they show as
// their value; the toolkit names them by the entry alone, so two drive lists on the same
// drive, or two filter boxes, could not be told apart.
void registerNamedComboBox(const char* className);

}  // namespace velmira
