#pragma once

#include <QByteArray>
#include <QList>

#include <ctime>

// The benchmarks' frame mix: a terminal's usual records, navigation every
// second, the rest now and then.
inline const QList<QByteArray> &usualFrames()
{
    static const QList<QByteArray> frames = {
        ">GS=9;45;120;12;270\r\n",        ">GK=55.755831;37.617673\r\n",    ">GP=124;118\r\n",
        ">MT=20480;1536;350\r\n",         ">PB=12450;4120\r\n",             ">DS=470007\r\n",
        ">LLS=1;5;1024;700;25\r\n",       ">GAS=1480;1065353216\r\n",       ">IA0=1234\r\n",
        ">ID2=1\r\n",                     ">MS=6\r\n",                      ">TW=1700000000;93784\r\n",
        ">CA=123456\r\n",                 ">OWT=28FF4C5A61150301;+21.5\r\n", ">ML3=0;1101004800\r\n",
        ">MB=3;1024\r\n",
    };
    return frames;
}

// The process's CPU seconds so far: figures that other work on the machine
// does not inflate.
inline double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}
