#pragma once

#include "core/text_list.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace yomiban {

// A deck of 32767 lines of a few hundred characters each fits easily; a larger
// file is refused before it is read, so it can never exhaust the memory.
inline constexpr std::uintmax_t maxDeckFileBytes = std::uintmax_t{32} * 1024 * 1024;

// Why a deck file could not be read, in Japanese, ready to show to the user.
class DeckError : public std::runtime_error
{
public:
    explicit DeckError(const std::string& reason, int line = 0);

    // 1-based line number the reason refers to, or 0 when it concerns the whole file.
    int line() const { return m_line; }

private:
    int m_line = 0;
};

// Reads every line of a deck file into `target`, writing line k at `lineCursor`
// and advancing the cursor. Neither the list nor the cursor is reset first.
// On failure the lines before the failing one stay written and the cursor keeps
// its advanced value.
//
// Shift_JIS (code page 932) is the deck format. A file with a UTF-8 byte-order
// mark, or whose whole content is valid UTF-8 with a non-ASCII byte, is read as
// UTF-8; one with a UTF-16 byte-order mark as UTF-16. A file whose non-ASCII
// bytes, over the whole file, are mostly valid UTF-8 but not all is a damaged
// UTF-8 file, refused at its first damaged line rather than read as Shift_JIS
// garbage. CR LF, CR and
// LF each end a line; a line end at the very end adds no empty card. A file
// larger than maxDeckFileBytes is refused unread.
void readDeckLines(const std::filesystem::path& file, TextList& target, std::int16_t& lineCursor);

} // namespace yomiban
