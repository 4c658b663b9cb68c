/*
 * Names each Control by casting every index from 0 up to, but not including, kControlCount.
 */
#include "Decoders.h"

#include "core/Controls.h"

QStringList decoderControlNames()
{
    QStringList names;
    names.reserve(kControlCount);
    for (int i = 0; i < kControlCount; ++i)
        names << controlName(static_cast<Control>(i));
    return names;
}
