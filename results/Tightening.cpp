#include "results/Tightening.h"

#include <stdexcept>

Tightening::Verdict Tightening::judge(double value, double lo, double hi)
{
    if (value < lo)
        return Verdict::Below;
    return value > hi ? Verdict::Above : Verdict::InBand;
}

QByteArray compressTrace(const QByteArray& samples)
{
    return samples.isEmpty() ? QByteArray() : qCompress(samples, 1);
}

QByteArray expandTrace(const QByteArray& stored)
{
    if (stored.isEmpty())
        return {};
    const QByteArray samples = qUncompress(stored);
    if (samples.isEmpty() || samples.size() % 4 != 0)
        throw std::runtime_error("stored trace is damaged");
    return samples;
}
