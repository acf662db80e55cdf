#pragma once

#include <QDateTime>
#include <QString>

// The desktop's list of recently used files (the freedesktop.org bookmark
// file "recently-used.xbel" that file dialogs and launchers read).
namespace DesktopRecent {

enum class Outcome {
    Recorded,
    // The file is not a bookmark file the program understands: left as it was.
    Damaged,
    // It could not be read or written.
    Failed,
};

// "~/.local/share/recently-used.xbel" (in XDG_DATA_HOME when it is set).
QString defaultListPath();

// Adds the file to the list, or marks it used again: its bookmark with the
// program's MIME type and the program as an application that opened it
// (counted). Every other bookmark and every other program's entry stays. The
// list is written beside itself and put in place in one step; a list that
// cannot be read as one is not touched.
Outcome record(const QString &file, const QString &listPath = defaultListPath(),
               const QDateTime &when = QDateTime::currentDateTimeUtc());

} // namespace DesktopRecent
