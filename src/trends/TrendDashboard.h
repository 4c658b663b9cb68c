#pragma once

class Dashboard;
class TrendSession;

// Gives every value label, edit and bar of the logger page the trend menu,
// captioned as its row is, and keeps the secret edits (SIM PINs, GPRS
// passwords) out of the recording.
void installTrendMenus(TrendSession &session, const Dashboard &dashboard);
