#pragma once
// A field value typed as text (on the command line, say), read as the item
// form reads what a user types into its editors: numbers as the Number and
// Integer editors read them, texts within the editors' lengths, choices that
// the boxes offer, stars the rating editor can show. Whatever the form would
// not store is refused with the reason, and the value is left as it was.

#include "data/collectiondb.h"

#include <QString>

namespace TypedValue {

// The most stars the rating editor shows.
constexpr int kMaxStars = 5;

// Reads text into value for the field at index field of db:
//   Number: as the item form reads it with "." as the decimal sign
//           ("1 250.5", "-3", "1e-7"); Integer: a whole number;
//   Date: "yyyy-MM-dd" or "dd.MM.yyyy" (a real day), empty for no date;
//   String, Text, Category: the text, at most as long as the form's editor
//           takes; Fixed Category: one of its choices (ignoring case);
//   Category Set: choices separated by ";" (each ignoring case), empty for
//           none; Rating: a whole number of stars from 0 to kMaxStars, or
//           that many "★";
//   Text List: names separated by ";", each through the collection's
//           persons as the form's list takes them (new names are added
//           to the persons).
// False, with why (in English, without the field's name), for text the form
// would not store, or a field without a text form (hasTextForm); value is
// then unchanged and no person is added.
bool read(CCollectionDB &db, int field, const QString &text, FieldValue &value, QString *why);

} // namespace TypedValue
