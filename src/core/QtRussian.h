#pragma once

class QCoreApplication;

// Every program of the package speaks Russian whatever the system's
// language, Qt's own texts too (file dialogs, message-box buttons, edit
// menus, the command-line parser's messages): loads Qt's Russian
// translations from Qt's translations folder, or from "translations" next to
// the program where it was installed with its own copy. Returns false when
// none was found; the texts then stay in English.
bool installQtRussian(QCoreApplication &app);
