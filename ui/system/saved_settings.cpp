#include "ui/system/saved_settings.h"

#include "core/card_selection.h"
#include "core/text_list.h"

#include <QSettings>
#include <algorithm>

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

QList<NamedCardSet> cardSets(QSettings& store)
{
    QList<NamedCardSet> sets;
    const int count = store.beginReadArray(QStringLiteral("cardSets"));
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        const NamedCardSet set{store.value(QStringLiteral("name")).toString().trimmed(),
                               store.value(QStringLiteral("cards")).toString().trimmed()};
        const bool readable =
            parseCardNumbers(set.cards.toStdString(), TextList::maxSize).error.empty();
        const bool taken = std::any_of(sets.begin(), sets.end(), [&set](const NamedCardSet& kept) {
            return kept.name == set.name;
        });
        if (!set.name.isEmpty() && readable && !taken)
            sets.append(set);
    }
    store.endArray();
    return sets;
}

} // namespace

SavedSettings loadSettings(QSettings& store)
{
    SavedSettings defaults;
    SavedSettings settings;
    if (store.status() != QSettings::NoError)
        return SavedSettings{};
    settings.competitive = flag(store, "competitive/enabled", defaults.competitive);
    CompetitiveSettings& timings = settings.timings;
    timings.lingerMs = milliseconds(store, "competitive/lingerMs", defaults.timings.lingerMs);
    timings.pauseMs = milliseconds(store, "competitive/pauseMs", defaults.timings.pauseMs);
    timings.turnGapMs = milliseconds(store, "competitive/turnGapMs", defaults.timings.turnGapMs);
    timings.openingPoem = flag(store, "competitive/openingPoem", defaults.timings.openingPoem);
    timings.memoriseSeconds = number(store, "competitive/memoriseSeconds", 1, Countdown::maxSeconds,
                                     defaults.timings.memoriseSeconds);
    settings.displayScreen = store.value(QStringLiteral("display/screen")).toString();
    settings.hallPort = number(store, "hall/port", SavedSettings::lowestHallPort,
                               SavedSettings::highestHallPort, defaults.hallPort);
    settings.hallLeadMs =
        number(store, "hall/leadMs", 0, SavedSettings::longestHallLeadMs, defaults.hallLeadMs);
    settings.cardSets = cardSets(store);
    settings.certainMark = flag(store, "practice/certainMark", defaults.certainMark);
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
    store.setValue(QStringLiteral("hall/port"), settings.hallPort);
    store.setValue(QStringLiteral("hall/leadMs"), settings.hallLeadMs);
    if (!settings.displayScreen.isEmpty()) {
        store.setValue(QStringLiteral("display/screen"), settings.displayScreen);
        store.setValue(QStringLiteral("display/screenGeometry"), settings.displayScreenGeometry);
    }
    // The array is written whole, so that a deleted set does not stay behind.
    store.remove(QStringLiteral("cardSets"));
    store.beginWriteArray(QStringLiteral("cardSets"), static_cast<int>(settings.cardSets.size()));
    for (int i = 0; i < settings.cardSets.size(); ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("name"), settings.cardSets[i].name);
        store.setValue(QStringLiteral("cards"), settings.cardSets[i].cards);
    }
    store.endArray();
    store.setValue(QStringLiteral("practice/certainMark"), settings.certainMark);
    store.sync();
}

} // namespace yomiban
