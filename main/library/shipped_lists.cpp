// The built-in functions and the look-up lists of a new library.

#include <initializer_list>

#include "main/library/shipped_rows.h"

namespace qv {
namespace {

std::vector<WordRow> Words(std::initializer_list<const char*> words) {
  std::vector<WordRow> rows;
  // The rows keep the order in which the words are written.
  for (const char* word : words) rows.push_back({word});
  return rows;
}

}  // namespace

std::vector<FunctionRow> ShippedFunctions() {
  std::vector<FunctionRow> rows;
  // The names include their parentheses, so a comparison with a bare name such as Date finds
  // nothing here.
  for (const char* name : {"Date()", "ParseCity()", "ParseFirstName()", "ParseLastName()",
                           "ParseMiddleName()", "ParsePrefix()", "ParseState()", "ParseStreet()",
                           "ParseSuffix()", "ParseZip()", "Time()"}) {
    // Sets `builtin` on every shipped row, which lets these be told from rows that leave it false.
    rows.push_back({.function_name = name, .builtin = true});
  }
  return rows;
}

std::vector<StateRow> ShippedStates() {
  // Each pair fills the members of StateRow by position, code first and name second, so reordering
  // those members would swap the two. The 56 rows are the fifty states, the District of Columbia
  // and five territories. They are sorted by name and not by code, which is why AL stands before
  // AK; a binary search by code would fail.
  return {
      {"AL", "Alabama"},        {"AK", "Alaska"},
      {"AS", "American Samoa"}, {"AZ", "Arizona"},
      {"AR", "Arkansas"},       {"CA", "California"},
      {"CO", "Colorado"},       {"CT", "Connecticut"},
      {"DE", "Delaware"},       {"DC", "District of Columbia"},
      {"FL", "Florida"},        {"GA", "Georgia"},
      {"GU", "Guam"},           {"HI", "Hawaii"},
      {"ID", "Idaho"},          {"IL", "Illinois"},
      {"IN", "Indiana"},        {"IA", "Iowa"},
      {"KS", "Kansas"},         {"KY", "Kentucky"},
      {"LA", "Louisiana"},      {"ME", "Maine"},
      {"MD", "Maryland"},       {"MA", "Massachusetts"},
      {"MI", "Michigan"},       {"MN", "Minnesota"},
      {"MS", "Mississippi"},    {"MO", "Missouri"},
      {"MT", "Montana"},        {"NE", "Nebraska"},
      {"NV", "Nevada"},         {"NH", "New Hampshire"},
      {"NJ", "New Jersey"},     {"NM", "New Mexico"},
      {"NY", "New York"},       {"NC", "North Carolina"},
      {"ND", "North Dakota"},   {"MP", "Northern Marianas"},
      {"OH", "Ohio"},           {"OK", "Oklahoma"},
      {"OR", "Oregon"},         {"PA", "Pennsylvania"},
      {"PR", "Puerto Rico"},    {"RI", "Rhode Island"},
      {"SC", "South Carolina"}, {"SD", "South Dakota"},
      {"TN", "Tennessee"},      {"TX", "Texas"},
      {"UT", "Utah"},           {"VT", "Vermont"},
      {"VI", "Virgin Islands"}, {"VA", "Virginia"},
      {"WA", "Washington"},     {"WV", "West Virginia"},
      {"WI", "Wisconsin"},      {"WY", "Wyoming"},
  };
}

std::vector<WordRow> ShippedPrefixes() {
  // Entries may hold several words, and some begin with another entry: "Lt." stands before "Lt.
  // Col.", and "Mr." before "Mr. & Mrs.". A search that stopped at the first entry fitting the
  // start of a name would take only "Lt." from "Lt. Col. Smith". The points are part of these
  // entries, unlike the closing point of a suffix.
  return Words({"Adm.",   "Atty.",      "Brother",      "Capt.", "Cmdr.",    "Col.",  "Cpl.",
                "Dame",   "Dr.",        "Father",       "Fr.",   "Gen.",     "Gov.",  "Hon.",
                "Judge",  "Lady",       "Lord",         "Lt.",   "Lt. Col.", "Maj.",  "Miss",
                "Mr.",    "Mr. & Mrs.", "Mr. and Mrs.", "Mrs.",  "Ms.",      "Msgr.", "Mx.",
                "Pastor", "Pres.",      "Prof.",        "Pvt.",  "Rabbi",    "Rep.",  "Rev.",
                "Sen.",   "Sgt.",       "Sir",          "Sister"});
}

// A word of a name matches with or without a point after the entry.
std::vector<WordRow> ShippedSuffixes() {
  // Only the closing point is left out, so "Jr" covers "Jr." as well. Points inside an entry
  // count, which is why "Ph.D" and "PhD" are both listed; a new abbreviation needs both spellings
  // too.
  return Words({"CPA", "D.D.S", "DDS", "DVM", "Esq", "II", "III", "IV", "JD", "Jr", "M.D", "MBA",
                "MD", "Ph.D", "PhD", "Ret", "RN", "Sr"});
}

std::vector<WordRow> ShippedLastNamePrefixes() {
  // Several entries begin with another, as "De", "Del" and "Della" do, so they tell names apart
  // only when compared as whole words. Each is a single word: "Van Der" has no entry of its own,
  // but both of its words are listed.
  return Words({"Da",  "De", "Del", "Della", "Der", "Des", "Di",  "Dos", "Du",     "La", "Le",
                "Mac", "Mc", "San", "St",    "Ste", "Ten", "Ter", "Van", "Vander", "Von"});
}

}  // namespace qv
