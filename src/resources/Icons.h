#pragma once

#include <QIcon>
#include <QPixmap>

// The program's small pictures, drawn in code so that the tree holds no
// binary images. All of them need a running QGuiApplication.
namespace Icons {

// The two fold-button pictures, 16 x 16: a gray triangle outline on a
// transparent ground, pointing down for a folded section and up for an
// open one.
QPixmap foldedSection();
QPixmap openSection();

// Pictures of the section title-bar command buttons and the footer.
QIcon logOn();      // terminal log output on
QIcon logOff();     // terminal log output off
QIcon refresh();    // request parameters / status
QIcon gsmLogOn();   // GSM log output on
QIcon gsmLogOff();  // GSM log output off
QIcon gsmRefresh(); // request the GSM state
QIcon stop();       // close the port
QIcon recordOff();  // the session is not being recorded
QIcon recordOn();   // the session is being recorded
QIcon home();       // the maker's home page
QIcon appIcon();    // window icon

} // namespace Icons
