#pragma once

#include <QString>
#include <QStringList>

class DashboardSink;
class FieldScanner;

// The record decoders, grouped by the files that hold them. DecoderTable.cpp
// puts them in the receive order; each runs after FindTag found its tag.
namespace Decoders {

// Restart notice (DecoderTable.cpp)
void serv(FieldScanner &scanner, DashboardSink &sink);

// Device identity, power and status (IdentityDecoders.cpp)
void di(FieldScanner &scanner, DashboardSink &sink);
void dn(FieldScanner &scanner, DashboardSink &sink);
void mn(FieldScanner &scanner, DashboardSink &sink);
void tw(FieldScanner &scanner, DashboardSink &sink);
void df(FieldScanner &scanner, DashboardSink &sink);
void pb(FieldScanner &scanner, DashboardSink &sink);
void ds(FieldScanner &scanner, DashboardSink &sink);
void rw(FieldScanner &scanner, DashboardSink &sink);
void pin1(FieldScanner &scanner, DashboardSink &sink);
void pin2(FieldScanner &scanner, DashboardSink &sink);
void iss1(FieldScanner &scanner, DashboardSink &sink);
void iss2(FieldScanner &scanner, DashboardSink &sink);

// Navigation and GSM (NavigationGsmDecoders.cpp)
void gk(FieldScanner &scanner, DashboardSink &sink);
void gp(FieldScanner &scanner, DashboardSink &sink);
void gs(FieldScanner &scanner, DashboardSink &sink);
void mo(FieldScanner &scanner, DashboardSink &sink);
void md(FieldScanner &scanner, DashboardSink &sink);
void ml(FieldScanner &scanner, DashboardSink &sink);
void mt(FieldScanner &scanner, DashboardSink &sink);
void sms(FieldScanner &scanner, DashboardSink &sink);
void mb(FieldScanner &scanner, DashboardSink &sink);
void mw(FieldScanner &scanner, DashboardSink &sink);
void sa(FieldScanner &scanner, DashboardSink &sink);
void ss(FieldScanner &scanner, DashboardSink &sink);
void ms(FieldScanner &scanner, DashboardSink &sink);

// Inputs and outputs (IoDecoders.cpp)
void input(FieldScanner &scanner, DashboardSink &sink);
void output(FieldScanner &scanner, DashboardSink &sink);

// CAN reader and gas analyser (CanGasDecoders.cpp). One decoder serves all
// rows of its kind and finds its row by the tag just found.
void cv(FieldScanner &scanner, DashboardSink &sink);
void canValue(FieldScanner &scanner, DashboardSink &sink);
void gas(FieldScanner &scanner, DashboardSink &sink);

// Fuel level, 1-wire, reefer and bill acceptor (SensorDecoders.cpp)
void lls(FieldScanner &scanner, DashboardSink &sink);
void owt(FieldScanner &scanner, DashboardSink &sink);
void ml3(FieldScanner &scanner, DashboardSink &sink);
void ict(FieldScanner &scanner, DashboardSink &sink);

} // namespace Decoders

// Helpers of the decoders that have rules of their own.

// Kind name of an input or output: "Аналоговый " for 'A', ... , empty for others.
QString IoKindName(QChar kind);
// Row 0..5 for a fuel level sensor address or a 1-wire identifier; a new one
// takes the first free row (caption ":"), a seventh shares row 0.
int LlsSlot(DashboardSink &sink, QStringView address);
int OwtSlot(DashboardSink &sink, QStringView identifier);
// The low byte of an integer text as a signed byte, "+25", "-3"; "Err".
QString SignedByteText(QStringView text);
// The bytes of an integer text as code page 1251 characters, high to low,
// high zero bytes left out. Throws ConversionError on a non-integer.
QString PackedCharsText(const QString &text);

// Every control the decoders write (value controls, the two bars and the row
// captions): the object names of core/Controls.h, in the list's order.
QStringList decoderControlNames();
