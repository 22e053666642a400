/*
 * Applies one of the built-in style sheets to the whole application. The name table ties each skin
 * name to a resource path, and SetSkinName finds the entry and installs its text. The constructor
 * registers the resources first.
 */
#include "app/SkinManager.h"

#include <QApplication>
#include <QFile>

namespace {
struct TSkin {
    const char* Name;
    const char* Resource;
};
const TSkin Skins[] = {
    {"Neutral (internal)", ":/skins/neutral.qss"},
    {"Horizon (internal)", ":/skins/horizon.qss"},
    {"Neutral3 (internal)", ":/skins/neutral3.qss"},
    {"Neutral4 (internal)", ":/skins/neutral4.qss"},
};
} // namespace

// The style sheets live in a static library, whose resources must be registered by hand.
static void InitSkinResources()
{
    Q_INIT_RESOURCE(skins);
}

TSkinManager::TSkinManager(QApplication& AApplication) : FApplication(AApplication)
{
    InitSkinResources();
}

QStringList TSkinManager::SkinNames()
{
    QStringList names;
    for (const TSkin& skin : Skins)
        names << QString::fromUtf8(skin.Name);
    return names;
}

bool TSkinManager::SetSkinName(const QString& AName)
{
    for (const TSkin& skin : Skins) {
        // Names must match exactly, letter case included. The first match is used, and an
        // unreadable resource leaves the current skin and FSkinName unchanged.
        if (AName != QLatin1String(skin.Name))
            continue;
        QFile file(QString::fromLatin1(skin.Resource));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        FApplication.setStyleSheet(QString::fromUtf8(file.readAll()));
        FSkinName = AName;
        return true;
    }
    return false;
}
