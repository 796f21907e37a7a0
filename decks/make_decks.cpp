// Turns the reference tables in data/ into decks: Shift_JIS text, one card per
// line, CR LF line ends, in the kana in which the cards are read aloud.
//
// Usage: yomiban_make_decks DATA_FOLDER OUTPUT_FOLDER

#include "core/encoding.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Row = std::map<std::string, std::string>;

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, separator))
        fields.push_back(field);
    return fields;
}

// Rows of a tab-separated table with a header line, keyed by column name.
std::vector<Row> readTable(const std::filesystem::path& file)
{
    std::ifstream stream(file);
    if (!stream)
        throw std::runtime_error("cannot read " + file.string());
    std::string line;
    std::getline(stream, line);
    const std::vector<std::string> header = split(line, '\t');
    std::vector<Row> rows;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != header.size())
            throw std::runtime_error(file.string() + ": a row with " +
                                     std::to_string(fields.size()) + " fields: " + line);
        Row row;
        for (std::size_t i = 0; i < header.size(); ++i)
            row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// The tables put spaces between phrases; a card is read without them.
std::string withoutSpaces(std::string text)
{
    for (const std::string space : {" ", "\u3000"}) {
        for (std::size_t at; (at = text.find(space)) != std::string::npos;)
            text.erase(at, space.size());
    }
    return text;
}

std::string toShiftJis(const std::string& utf8)
{
    try {
        return yomiban::convertEncoding(utf8, "CP932", "UTF-8");
    } catch (const yomiban::EncodingError&) {
        throw std::runtime_error("not representable in Shift_JIS: " + utf8);
    }
}

void writeDeck(const std::filesystem::path& file, const std::vector<std::string>& cards)
{
    std::string bytes;
    for (const std::string& card : cards)
        bytes += toShiftJis(card) + "\r\n";
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path data = argv[1];
        const std::filesystem::path output = argv[2];
        std::filesystem::create_directories(output);

        // A poem's lower verse follows its upper verse after one comma.
        std::vector<std::string> poems;
        for (const Row& row : readTable(data / "hyakunin-isshu.tsv"))
            poems.push_back(withoutSpaces(row.at("kami_kana")) + "、" +
                            withoutSpaces(row.at("shimo_kana")));
        writeDeck(output / "hyakunin-isshu.krt", poems);

        std::vector<std::string> proverbs;
        for (const Row& row : readTable(data / "iroha-edo.tsv"))
            proverbs.push_back(withoutSpaces(row.at("proverb_kana")));
        writeDeck(output / "iroha-edo.krt", proverbs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
