// The progress window of archive jobs and transfers as a Qt dialog.
#pragma once

namespace vel {

// Installs the maker of progress windows: a QProgressDialog with a Cancel
// button, or none when the run answers its dialogs on the console.
void installProgressWindows();

}  // namespace vel
