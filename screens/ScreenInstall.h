#pragma once
// Makes the screens the app's: the application shell's HTTP server is the
// report store's XlsxServer, its first scene becomes the start-up screen, and
// the recent-data, open-data and data-details screens answer their
// PendingScreens factories. The runner calls it once
// before launching (after registerAllModels()); tests that launch the shell
// call it too.

namespace btframework {

void installScreens();

} // namespace btframework
