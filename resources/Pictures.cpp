#include "resources/Pictures.h"

#include <QFile>

namespace zetra::pictures {

QIcon toolIcon(const QString& picturePath)
{
    QIcon icon(picturePath);
    QString disabledPath = picturePath;
    if (disabledPath.endsWith(QLatin1String(".png"))) {
        disabledPath.insert(disabledPath.size() - 4, QLatin1String("_disabled"));
        if (QFile::exists(disabledPath)) {
            icon.addFile(disabledPath, QSize(), QIcon::Disabled);
        }
    }
    return icon;
}

} // namespace zetra::pictures
