#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The four skins held inside the program, as style sheets compiled in as resources.
class TSkinManager {
public:
    explicit TSkinManager(QApplication& AApplication);

    static QStringList SkinNames();
    // Applies a skin by name; an unknown name changes nothing and answers false.
    bool SetSkinName(const QString& AName);
    const QString& SkinName() const { return FSkinName; }

private:
    QApplication& FApplication;
    QString FSkinName;
};
