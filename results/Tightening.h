#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

// One recorded tightening as the results store keeps it: the journal row with everything that was in
// force when it was recorded, and its trace.
struct Tightening
{
    // Where the peak lies against the band, limits counted inside (as the journal chart judges).
    // Unjudged: the limits in force did not read as numbers.
    enum class Verdict { Below = 0, InBand = 1, Above = 2, Unjudged = 3 };

    QUuid id;
    QDateTime moment;
    QString stationHost;
    QString stationName;
    QString sensorSerial;
    qint32 nominal = 0;
    qint32 decPoint = 0;
    bool edizmNm = true;
    int threadDir = 0;
    QString peakText;
    double peakValue = 0;
    QString loBorder;
    QString hiBorder;
    QString fxBorder;
    QString fxPause;
    Verdict verdict = Verdict::InBand;
    // The samples the track chart showed: 32-bit little-endian floats in the display unit.
    QByteArray trace;

    // The inclusive rule: lo <= value <= hi is in band.
    static Verdict judge(double value, double lo, double hi);
};

// The trace as stored: zlib-compressed, so a typical 20000-sample trace of a smooth tightening takes a
// fraction of its 80000 bytes. An empty trace stays empty.
QByteArray compressTrace(const QByteArray& samples);
// Throws std::runtime_error when the stored bytes are not a trace.
QByteArray expandTrace(const QByteArray& stored);
