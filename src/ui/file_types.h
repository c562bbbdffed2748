#pragma once

// Type texts and icons of files by their names, from the desktop's MIME database: right for
// the other PC's files too, which cannot be looked into. Cached by extension.
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>

namespace pontix::ui {

class FileTypes {
public:
    struct Type {
        QString m_text; // empty: no known type
        QIcon m_icon;
    };

    const Type& ForName(const QString& fileName);
    // The icon of a node or row kind (ItemImage).
    QIcon ForImage(int image);

private:
    QMimeDatabase m_database;
    QHash<QString, Type> m_byExtension;
    QHash<int, QIcon> m_byImage;
};

} // namespace pontix::ui
