#pragma once

class QSplashScreen;

// The splash screen shown while the main window is built: the picture
// ":/Vaultwise/Resources/splash.png" with the version label on it. The caller
// owns the returned screen; it is shown already.
QSplashScreen *showStartupSplash();

// Lays a frame over the splash picture holding the yellow label "Version"
// followed by the version text.
void addVersionLabel(QSplashScreen *splash);
