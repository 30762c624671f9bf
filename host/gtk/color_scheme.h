// followSystemColorScheme keeps GTK's dark-theme preference, and with it the web view's
// prefers-color-scheme, in step with the desktop's light/dark setting (the freedesktop appearance
// portal). Without a portal, GTK's own theme setting stands. It never blocks start-up.
#pragma once

namespace cambrel::host::gtk {

void followSystemColorScheme();

}  // namespace cambrel::host::gtk
