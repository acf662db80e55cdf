#pragma once

#include "data/fieldvalue.h"

#include <QString>
#include <QStringList>

// The grid's text form of a field value (also the titles of the category tree).
// Dates read "dd.MM.yyyy", a Category Set lists its chosen choices each followed
// by "; ", a Text List joins its entries with "; ", a rating is a row of black
// stars; pictures and icons have no text.
QString cellText(FieldType type, const QStringList &choices, const FieldValue &value);

// Ratings above this many stars are drawn with this many.
constexpr int kMaxRatingStars = 100;
