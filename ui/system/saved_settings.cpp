#include "ui/system/saved_settings.h"

#include <QSettings>

namespace yomiban {

namespace {

int number(const QSettings& store, const char* key, int lowest, int highest, int fallback)
{
    bool isNumber = false;
    const int value = store.value(QString::fromLatin1(key)).toString().trimmed().toInt(&isNumber);
    if (!isNumber || value < lowest || value > highest)
        return fallback;
    return value;
}

int milliseconds(const QSettings& store, const char* key, int fallback)
{
    return number(store, key, 0, CompetitiveSettings::maxMilliseconds, fallback);
}

bool flag(const QSettings& store, const char* key, bool fallback)
{
    const QString text = store.value(QString::fromLatin1(key)).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

} // namespace

SavedSettings loadSettings(QSettings& store)
{
    const SavedSettings defaults;
    SavedSettings settings;
    if (store.status() != QSettings::NoError)
        return defaults;
    settings.competitive = flag(store, "competitive/enabled", defaults.competitive);
    CompetitiveSettings& timings = settings.timings;
    timings.lingerMs = milliseconds(store, "competitive/lingerMs", defaults.timings.lingerMs);
    timings.pauseMs = milliseconds(store, "competitive/pauseMs", defaults.timings.pauseMs);
    timings.turnGapMs = milliseconds(store, "competitive/turnGapMs", defaults.timings.turnGapMs);
    timings.openingPoem = flag(store, "competitive/openingPoem", defaults.timings.openingPoem);
    timings.memoriseSeconds = number(store, "competitive/memoriseSeconds", 1, Countdown::maxSeconds,
                                     defaults.timings.memoriseSeconds);
    settings.displayScreen = store.value(QStringLiteral("display/screen")).toString();
    const QRect geometry = store.value(QStringLiteral("display/screenGeometry")).toRect();
    if (!settings.displayScreen.isEmpty() && geometry.isValid())
        settings.displayScreenGeometry = geometry;
    return settings;
}

void saveSettings(QSettings& store, const SavedSettings& settings)
{
    store.setValue(QStringLiteral("competitive/enabled"), settings.competitive);
    store.setValue(QStringLiteral("competitive/lingerMs"), settings.timings.lingerMs);
    store.setValue(QStringLiteral("competitive/pauseMs"), settings.timings.pauseMs);
    store.setValue(QStringLiteral("competitive/turnGapMs"), settings.timings.turnGapMs);
    store.setValue(QStringLiteral("competitive/openingPoem"), settings.timings.openingPoem);
    store.setValue(QStringLiteral("competitive/memoriseSeconds"), settings.timings.memoriseSeconds);
    if (!settings.displayScreen.isEmpty()) {
        store.setValue(QStringLiteral("display/screen"), settings.displayScreen);
        store.setValue(QStringLiteral("display/screenGeometry"), settings.displayScreenGeometry);
    }
    store.sync();
}

} // namespace yomiban
