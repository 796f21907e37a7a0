#pragma once

#include "core/turns.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace yomiban {

// 競技の読み方の設定: the 余韻, 間 and Auto's turn gap, the 序歌, and the two
// timings clubs use ("5-3-1-6", "4-3-1-5"), which also choose the reading speed
// from the loaded deck's average upper verse.
class CompetitiveDialog : public QDialog
{
    Q_OBJECT

public:
    // `deck` is nothing when no deck is loaded; `speed` the reading speed now.
    CompetitiveDialog(const CompetitiveSettings& settings, std::optional<VerseLengths> deck,
                      int speed, QWidget* parent = nullptr);

    CompetitiveSettings settings() const { return m_settings; }
    // The speed a preset chose, if one did.
    std::optional<int> chosenSpeed() const { return m_chosenSpeed; }

    // Takes the values typed; refuses, with a message, one that is no number of
    // milliseconds from 0 to 10000, and puts the old value back in its box.
    void accept() override;

private:
    QLineEdit* addNumberBox(const char* name, int value);
    void choosePreset(int upperVerseMs);
    void showDurations(const QString& note = {});

    CompetitiveSettings m_settings;
    std::optional<VerseLengths> m_deck;
    int m_speed = 0;
    std::optional<int> m_chosenSpeed;
    QLineEdit* m_linger = nullptr;
    QLineEdit* m_pause = nullptr;
    QLineEdit* m_turnGap = nullptr;
    QLineEdit* m_memorise = nullptr;
    QCheckBox* m_openingPoem = nullptr;
    QLabel* m_durations = nullptr;
};

} // namespace yomiban
