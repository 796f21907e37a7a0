#include "ui/saved_settings.h"

#include <QSettings>

namespace yomiban {

namespace {

int milliseconds(const QSettings& store, const char* key, int fallback)
{
    bool isNumber = false;
    const int value = store.value(QString::fromLatin1(key)).toString().trimmed().toInt(&isNumber);
    if (!isNumber || value < 0 || value > CompetitiveSettings::maxMilliseconds)
        return fallback;
    return value;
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
    return settings;
}

void saveSettings(QSettings& store, const SavedSettings& settings)
{
    store.setValue(QStringLiteral("competitive/enabled"), settings.competitive);
    store.setValue(QStringLiteral("competitive/lingerMs"), settings.timings.lingerMs);
    store.setValue(QStringLiteral("competitive/pauseMs"), settings.timings.pauseMs);
    store.setValue(QStringLiteral("competitive/turnGapMs"), settings.timings.turnGapMs);
    store.setValue(QStringLiteral("competitive/openingPoem"), settings.timings.openingPoem);
    store.sync();
}

} // namespace yomiban
