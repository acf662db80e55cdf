/*
 * Builds the default book structure that a new collection starts from. The static tables hold one
 * row per field, a choice list for some keys, and a preview place per key. buildDefaultStructure
 * clears the collection, adds the two tabs, copies each field row into a FieldDef with the choices
 * for its key, and places the fields in the preview. It then creates the defaults item and fills
 * in its starting values. The order matters: fields first, then preview placement, then initItem,
 * then the default values, which look up fields by position.
 */
#include "setup/defaultstructure.h"

#include "data/collectiondb.h"

#include <QRandomGenerator>
#include <QTime>

#include <iterator>

namespace {

// One row of the default field table. buildDefaultStructure copies every member into a FieldDef of
// the same name, and the table's position is the field's index in the collection. The values are
// used as given and are never computed here.
struct DefaultField {
    const char *caption;
    const char *key;
    FieldType type;
    // Tab number of the field; all rows use 1 or 2 except the thumbnail, which has 0.
    qint32 groupNo;
    qint32 kind;
    qint32 columnOrder;
    qint32 columnWidth;
    qint32 columnMode;
    qint32 previewStyle;
    qint32 labelPos;
    qint32 editorPos;
    qint32 labelSize;
    qint32 editorSize;
};

// caption, key, type, tab, kind, column order, column width, column mode,
// preview style, label position, editor position, label size, editor size
const DefaultField kFields[] = {
    {"Title", "title", FT::String, 1, 1, 2, 250, 1, 0x1, 0x0101, 0x0301, 0x0250, 0x0450},
    {"Thumbnail", "thumb", FT::Icon, 0, 0, 1, 70, 0, 0x0, 0, 0, 0, 0},
    {"Images", "images", FT::ImageList, 1, 4, 0, 130, 3, 0x1, 0x3001, 0x3201, 0x0228, 0x1050},
    {"Publisher", "publ", FT::Category, 1, 2, 0, 80, 1, 0x0, 0x0801, 0x0A01, 0x0228, 0x0328},
    {"R.Year", "date", FT::Category, 1, 2, 4, 60, 1, 0x0, 0x082B, 0x0A2B, 0x0212, 0x0312},
    {"ISBN / ID", "id", FT::String, 1, 6, 0, 80, 1, 0x8001, 0x083E, 0x0A3E, 0x0213, 0x0313},
    {"Status", "stat", FT::FixedCategory, 1, 6, 0, 100, 1, 0x0, 0x2A01, 0x2C01, 0x0214, 0x0314},
    {"LoC", "code1", FT::String, 1, 6, 0, 80, 1, 0x0, 0x0E3E, 0x103E, 0x0213, 0x0313},
    {"Rating", "rating", FT::Rating, 1, 5, 7, 65, 1, 0x0, 0x2A16, 0x2C16, 0x0213, 0x0313},
    {"Format", "format", FT::Category, 1, 6, 5, 80, 1, 0x0, 0x0E01, 0x1001, 0x0228, 0x0328},
    {"Subject", "subj", FT::CategorySet, 1, 6, 0, 120, 1, 0x0, 0x1442, 0x1642, 0x020F, 0x150F},
    {"Genre", "genre", FT::CategorySet, 1, 6, 0, 100, 1, 0x0, 0x142B, 0x162B, 0x0216, 0x1516},
    {"Series", "series", FT::Category, 1, 6, 0, 80, 1, 0x0, 0x1401, 0x1601, 0x021B, 0x031B},
    {"Authors", "authors", FT::TextList, 1, 6, 3, 150, 1, 0x8001, 0x1A01, 0x1C01, 0x0228, 0x0D28},
    {"Dewey", "code2", FT::String, 1, 6, 0, 80, 1, 0x0, 0x0E2B, 0x102B, 0x0212, 0x0312},
    {"Volume", "vol", FT::String, 1, 6, 0, 60, 1, 0x0, 0x141D, 0x161D, 0x020C, 0x030C},
    {"Location", "loc", FT::String, 1, 6, 0, 80, 1, 0x0, 0x2C2B, 0x2E2B, 0x0215, 0x0315},
    {"Virt.Loc.", "vloc", FT::String, 1, 6, 0, 80, 1, 0x0, 0x2C41, 0x2E41, 0x0210, 0x0310},
    {"Edition", "edition", FT::String, 2, 6, 0, 80, 1, 0x0, 0x0032, 0x0232, 0x021F, 0x031F},
    {"Pages", "pages", FT::Integer, 2, 6, 0, 60, 1, 0x0, 0x0016, 0x0216, 0x020E, 0x030E},
    {"Language", "lang", FT::Category, 2, 6, 0, 65, 1, 0x0, 0x0601, 0x0801, 0x021D, 0x031D},
    {"Country", "country", FT::Category, 2, 3, 0, 80, 1, 0x0, 0x061F, 0x081F, 0x021D, 0x031D},
    {"Plot", "plot", FT::Text, 2, 1, 0, 80, 3, 0x0, 0x1201, 0x1401, 0x0250, 0x1050},
    {"Notes", "notes", FT::Text, 2, 6, 0, 80, 1, 0x0, 0x3101, 0x3301, 0x0250, 0x0950},
    {"Links", "links", FT::Text, 2, 1, 0, 80, 3, 0x0, 0x2501, 0x2701, 0x0250, 0x0950},
    {"Paper Size", "psize", FT::Category, 2, 6, 0, 80, 1, 0x0, 0x0001, 0x0201, 0x0214, 0x0314},
    {"Rarity", "rar", FT::Category, 2, 6, 0, 80, 1, 0x0, 0x063D, 0x083D, 0x0214, 0x0314},
    {"Length", "length", FT::Number, 2, 3, 0, 60, 1, 0x0, 0x0025, 0x0225, 0x020B, 0x030B},
    {"Condition", "condition", FT::Category, 2, 6, 0, 80, 1, 0x0, 0x0C01, 0x0E01, 0x0218, 0x0318},
    {"Price", "price", FT::Number, 2, 3, 0, 60, 1, 0x0, 0x0C1B, 0x0E1B, 0x0210, 0x0310},
    {"Est.Value", "value", FT::Number, 2, 3, 0, 80, 1, 0x0, 0x0C2D, 0x0E2D, 0x0210, 0x0310},
    {"Quantity", "quantity", FT::Integer, 2, 3, 0, 80, 1, 0x0, 0x0C3F, 0x0E3F, 0x0212, 0x0312},
    {"Custom field 1", "custom1", FT::String, 2, 2, 0, 80, 1, 0x101, 0x3D01, 0x3F01, 0x0228, 0x0328},
    {"Custom field 2", "custom2", FT::String, 2, 2, 0, 80, 1, 0x101, 0x3D2A, 0x3F2A, 0x0227, 0x0327},
};

// clang-format off
const char *const kStatusChoices[] = {
    "In collection", "On loan", "For sale", "Wanted", "On order", "Missed"
};

// Choices for the "format" key, stored in this order.
const char *const kFormatChoices[] = {
    "Audio Book", "Brochure", "EBook", "Hardcover", "Kindle", "Magazine", "Paperback",
    "Mini Hardcover", "Softcover", "Turtleback"
};

// Choices for the "subj" key, taken over entry by entry with the order kept.
const char *const kSubjectChoices[] = {
    "Fiction", "Adventures", "Animals", "Pets", "Humanities", "Fine arts", "History", "Law",
    "Literature", "Performing arts", "Philosophy", "Religion", "Spiritual", "Social sciences",
    "Anthropology", "Business", "Economics", "Communication", "Education", "Geography", "History",
    "Linguistics", "Languages", "Political science", "Psychology", "Sociology", "Curricula",
    "Professional licensing", "Examinations", "Science", "Health", "Lifestyle", "Agriculture",
    "Military", "Food", "Recreational", "Survival", "Self improvement", "Trades", "Transportation",
    "Computers", "Computer hardware", "Computer networking", "Computer programming",
    "Computer science", "Computer software", "Console game programming", "Information technology",
    "Internet", "Open source", "Mathematics", "Elementary arithmetic", "Engineering",
    "Biomedical engineering", "Chemical engineering", "Civil engineering",
    "Electrical engineering", "Mechanical engineering", "Nuclear engineering",
    "Systems engineering"
};

// Choices for the "genre" key.
const char *const kGenreChoices[] = {
    "Adventure", "Animals", "Autobiography", "Comedy", "Cooking", "Crime", "Epic", "Fantasy",
    "Fiction", "Health", "Horror", "Legal", "Mystery", "Nature", "Poetry", "Psychological",
    "Reference", "Religious", "Romantic", "School", "Science Fiction", "Scientific", "Tales",
    "Thriller", "Travel", "War"
};

// Choices for the "series" key.
const char *const kSeriesChoices[] = {
    "For Dummies", "For Professionals", "Series", "Classic", "Millenium", "Vintage"
};

// Choices for the "psize" key, kept as plain text.
const char *const kPaperSizeChoices[] = {
    "15 x 12", "12 x 9 1/2", "9 x 6", "8 x 10", "7 3/8 x 5", "6 3/4 x 4", "6 1/2 x 4", "6 x 9",
    "3 7/8 x 2 13/16", "5 1/2 x 3 1/2", "3 x 2"
};

// Choices for the "rar" key.
const char *const kRarityChoices[] = {
    "Common", "Average", "Uncommon", "Scarce", "Rare", "Impossible"
};

// Choices for the "condition" key.
const char *const kConditionChoices[] = {
    "New", "As New", "Fine", "Very Good", "Good", "Fair", "Poor"
};

// Choices for the "lang" key.
const char *const kLanguageChoices[] = {
    "Afrikaans", "Albanian", "Amharic", "Arabic", "Armenian", "Assamese", "Aymara", "Azerbaijani",
    "Basque", "Belarusian", "Bengali", "Bislama", "Bosnian", "Bulgarian", "Burmese", "Catalan",
    "Chinese, Mandarin", "Chinese, Cantonese", "Croatian", "Czech", "Danish", "Dhivehi", "Dutch",
    "Dzongkha", "English", "Estonian", "Fijian", "Filipino", "Finnish", "French", "Frisian",
    "Gagauz", "Galician", "Georgian", "German", "Greek", "Guarani", "Gujarati", "Haitian Creole",
    "Hebrew", "Hindi", "Hiri Motu", "Hungarian", "Icelandic", "Indonesian", "Inuinnaqtun",
    "Inuktitut", "Irish", "Italian", "Japanese", "Kannada", "Kashmiri", "Kazakh", "Khmer",
    "Korean", "Kurdish", "Kyrgyz", "Lao", "Latin", "Latvian", "Lithuanian", "Luxembourgish",
    "Macedonian", "Malagasy", "Malay", "Malayalam", "Maltese", "Manx Gaelic", "Maori", "Marathi",
    "Mayan", "Moldovan", "Mongolian", "Montenegrin", "Nahuatl", "Ndebele", "Nepali",
    "New Zealand SL", "Northern Sotho", "Norwegian", "Occitan", "Oriya", "Ossetian", "Papiamento",
    "Pashto", "Persian", "Polish", "Portuguese", "Punjabi", "Quechua", "Romanian", "Romansh",
    "Russian", "Sanskrit", "Sarikoli", "Scottish Gaelic", "Serbian", "Shona", "Sindhi", "Sinhala",
    "Slovak", "Slovene", "Somali", "Sotho", "Spanish", "Sranan Tongo", "Swahili", "Swati",
    "Swedish", "Tagalog", "Tamil", "Telugu", "Tetum", "Thai", "Tok Pisin", "Tsonga", "Tswana",
    "Turkish", "Turkmen", "Ukrainian", "Urdu", "Uzbek", "Venda", "Vietnamese", "Welsh", "Xhosa",
    "Yiddish", "Yoruba", "Zulu"
};

// Choices for the "country" key.
const char *const kCountryChoices[] = {
    "Afghanistan", "Akrotiri", "Albania", "Algeria", "American Samoa", "Andorra", "Angola",
    "Anguilla", "Antarctica", "Antigua and Barbuda", "Argentina", "Armenia", "Aruba",
    "Ashmore and Cartier Islands", "Australia", "Austria", "Azerbaijan", "Bahamas", "Bahrain",
    "Bangladesh", "Barbados", "Bassas da India", "Belarus", "Belgium", "Belize", "Benin",
    "Bermuda", "Bhutan", "Bolivia", "Bosnia and Herzegovina", "Botswana", "Bouvet Island",
    "Brazil", "British Indian Ocean Territory", "British Virgin Islands", "Brunei", "Bulgaria",
    "Burkina Faso", "Burma", "Burundi", "Cambodia", "Cameroon", "Canada", "Cape Verde",
    "Cayman Islands", "Central African Republic", "Chad", "Chile", "China", "Christmas Island",
    "Clipperton Island", "Cocos (Keeling) Islands", "Colombia", "Comoros",
    "Congo, Democratic Republic of the", "Congo, Republic of the", "Cook Islands",
    "Coral Sea Islands", "Costa Rica", "Cote d'Ivoire", "Croatia", "Cuba", "Cyprus",
    "Czech Republic", "Denmark", "Dhekelia", "Djibouti", "Dominica", "Dominican Republic",
    "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea", "Eritrea", "Estonia", "Ethiopia",
    "Europa Island", "Falkland Islands (Islas Malvinas)", "Faroe Islands", "Fiji", "Finland",
    "France", "French Guiana", "French Polynesia", "French Southern and Antarctic Lands", "Gabon",
    "Gambia", "Gaza Strip", "Georgia", "Germany", "Ghana", "Gibraltar", "Glorioso Islands",
    "Greece", "Greenland", "Grenada", "Guadeloupe", "Guam", "Guatemala", "Guernsey", "Guinea",
    "Guinea-Bissau", "Guyana", "Haiti", "Heard Island and McDonald Islands",
    "Holy See (Vatican City)", "Honduras", "Hong Kong", "Hungary", "Iceland", "India", "Indonesia",
    "Iran", "Iraq", "Ireland", "Isle of Man", "Israel", "Italy", "Jamaica", "Jan Mayen", "Japan",
    "Jersey", "Jordan", "Juan de Nova Island", "Kazakhstan", "Kenya", "Kiribati", "Korea, North",
    "Korea, South", "Kuwait", "Kyrgyzstan", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia",
    "Libya", "Liechtenstein", "Lithuania", "Luxembourg", "Macau", "Macedonia", "Madagascar",
    "Malawi", "Malaysia", "Maldives", "Mali", "Malta", "Marshall Islands", "Martinique",
    "Mauritania", "Mauritius", "Mayotte", "Mexico", "Micronesia, Federated States of", "Moldova",
    "Monaco", "Mongolia", "Montserrat", "Morocco", "Mozambique", "Namibia", "Nauru",
    "Navassa Island", "Nepal", "Netherlands", "Netherlands Antilles", "New Caledonia",
    "New Zealand", "Nicaragua", "Niger", "Nigeria", "Niue", "Norfolk Island",
    "Northern Mariana Islands", "Norway", "Oman", "Pakistan", "Palau", "Panama",
    "Papua New Guinea", "Paracel Islands", "Paraguay", "Peru", "Philippines", "Pitcairn Islands",
    "Poland", "Portugal", "Puerto Rico", "Qatar", "Reunion", "Romania", "Russia", "Rwanda",
    "Saint Helena", "Saint Kitts and Nevis", "Saint Lucia", "Saint Pierre and Miquelon",
    "Saint Vincent and the Grenadines", "Samoa", "San Marino", "Sao Tome and Principe",
    "Saudi Arabia", "Senegal", "Serbia and Montenegro", "Seychelles", "Sierra Leone", "Singapore",
    "Slovakia", "Slovenia", "Solomon Islands", "Somalia", "South Africa",
    "South Georgia and the South Sandwich Islands", "Spain", "Spratly Islands", "Sri Lanka",
    "Sudan", "Suriname", "Svalbard", "Swaziland", "Sweden", "Switzerland", "Syria", "Taiwan",
    "Tajikistan", "Tanzania", "Thailand", "Timor-Leste", "Togo", "Tokelau", "Tonga",
    "Trinidad and Tobago", "Tromelin Island", "Tunisia", "Turkey", "Turkmenistan",
    "Turks and Caicos Islands", "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates",
    "United Kingdom", "United States", "Uruguay", "Uzbekistan", "Vanuatu", "Venezuela", "Vietnam",
    "Virgin Islands", "Wake Island", "Wallis and Futuna", "West Bank", "Western Sahara", "Yemen",
    "Zambia", "Zimbabwe"
};
// clang-format on

template<std::size_t N>
QStringList toList(const char *const (&texts)[N])
{
    // N comes from the array type, so the reserved size always equals the number of texts
    // converted from UTF-8.
    QStringList list;
    list.reserve(int(N));
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

QStringList yearChoices()
{
    // Counting both ends gives 150 entries, from 1900 to 2049 inclusive.
    QStringList list;
    list.reserve(150);
    for (int y = 1900; y <= 2049; ++y)
        list.append(QString::number(y));
    return list;
}

// Lists are matched by field key, not by caption, so renaming a caption does not change its
// choices. A key with no list, such as "title" or "price", gets an empty list. The year list is
// built afresh on each call.
QStringList choicesFor(const QString &key)
{
    if (key == QLatin1String("date"))
        return yearChoices();
    if (key == QLatin1String("stat"))
        return toList(kStatusChoices);
    if (key == QLatin1String("format"))
        return toList(kFormatChoices);
    if (key == QLatin1String("subj"))
        return toList(kSubjectChoices);
    if (key == QLatin1String("genre"))
        return toList(kGenreChoices);
    if (key == QLatin1String("series"))
        return toList(kSeriesChoices);
    if (key == QLatin1String("psize"))
        return toList(kPaperSizeChoices);
    if (key == QLatin1String("rar"))
        return toList(kRarityChoices);
    if (key == QLatin1String("condition"))
        return toList(kConditionChoices);
    if (key == QLatin1String("lang"))
        return toList(kLanguageChoices);
    if (key == QLatin1String("country"))
        return toList(kCountryChoices);
    return {};
}

// Where one field goes in the item preview. The order values need not run without gaps: 14 and 28
// to 30 are not used.
struct PreviewPlace {
    const char *key;
    qint32 order;
    qint32 section; // 0 centre, 1 right, 2 bottom, 3 left, 4 header
};

// Rows for "custom3" to "custom9" match no field of the default table and change nothing here.
// They apply only to field lists that contain those keys.
const PreviewPlace kPreview[] = {
    {"title", 0, 4},    {"images", 1, 1},    {"authors", 2, 3},  {"date", 3, 3},       {"publ", 4, 3},
    {"code1", 5, 3},    {"code2", 6, 3},     {"format", 7, 3},   {"subj", 8, 3},       {"genre", 9, 3},
    {"series", 10, 3},  {"vol", 11, 3},      {"loc", 12, 3},     {"vloc", 13, 3},      {"id", 15, 0},
    {"rating", 16, 0},  {"edition", 17, 0},  {"pages", 18, 0},   {"lang", 19, 0},      {"country", 20, 0},
    {"psize", 21, 0},   {"rar", 22, 0},      {"length", 23, 0},  {"condition", 24, 0}, {"price", 25, 0},
    {"value", 26, 0},   {"quantity", 27, 0}, {"plot", 31, 2},    {"notes", 32, 2},     {"links", 33, 2},
    {"stat", 34, 2},    {"custom1", 41, 2},  {"custom2", 42, 2}, {"custom3", 43, 2},   {"custom4", 44, 2},
    {"custom5", 45, 2}, {"custom6", 46, 2},  {"custom7", 47, 2}, {"custom8", 48, 2},   {"custom9", 49, 2},
};

} // namespace

// Public access to the same key lookup that buildDefaultStructure uses.
QStringList defaultChoices(const QString &key)
{
    return choicesFor(key);
}

void buildDefaultStructure(CCollectionDB &db)
{
    // Clearing first makes the tables the whole structure, so the field index equals the row
    // number in kFields.
    db.clear();

    const QString images = db.folders().images();
    // The file name is appended straight to the images folder, so that folder must end with a
    // separator. A missing icon file leaves a null image.
    db.groups.append(FieldGroup{QStringLiteral("Main"), QImage(images + QStringLiteral("grp1.png"))});
    db.groups.append(FieldGroup{QStringLiteral("Item details"), QImage(images + QStringLiteral("grp2.png"))});

    db.fields.reserve(int(std::size(kFields)));
    for (const DefaultField &d : kFields) {
        FieldDef f;
        f.type = d.type;
        f.caption = QString::fromUtf8(d.caption);
        f.key = QString::fromUtf8(d.key);
        // The key is set before this line because it selects the list.
        f.choices = choicesFor(f.key);
        f.columnOrder = d.columnOrder;
        f.kind = d.kind;
        f.groupNo = d.groupNo;
        f.labelPos = d.labelPos;
        f.editorPos = d.editorPos;
        // The table has no columns for these four members, so they are always zero in a new
        // structure.
        f.pos3 = 0;
        f.pos4 = 0;
        f.labelSize = d.labelSize;
        f.editorSize = d.editorSize;
        f.size3 = 0;
        f.size4 = 0;
        f.columnWidth = d.columnWidth;
        f.columnMode = d.columnMode;
        f.previewStyle = d.previewStyle;
        db.fields.append(f);
    }

    // Runs once all fields are in, because placement is looked up by key across the whole list.
    assignDefaultPreviewPlacement(db.fields);

    // The defaults item is created only after the fields exist, so it gets one value per field,
    // which setDefaultItemValues then indexes.
    db.initItem(&db.defaults);
    setDefaultItemValues(db);
}

void assignDefaultPreviewPlacement(QList<FieldDef> &fields)
{
    // For each table row only the first field with that key is changed, because of the break.
    // Fields whose key is in no row keep their existing preview order and section.
    for (const PreviewPlace &p : kPreview) {
        const QString key = QString::fromUtf8(p.key);
        for (FieldDef &f : fields) {
            if (f.key == key) {
                f.previewOrder = p.order;
                f.previewSection = p.section;
                break;
            }
        }
    }
}

// The index must lie between 1 and the size of values minus one, so a field at position 0 gets no
// default. In the default structure quantity is field 31 and stat is field 6, so both get values.
// With no choices the status value is left as initItem made it.
void setDefaultItemValues(CCollectionDB &db)
{
    const int quantity = db.findField(QStringLiteral("quantity"));
    if (quantity > 0 && quantity < db.defaults.values.size())
        db.defaults.values[quantity].setInt(1);
    const int stat = db.findField(QStringLiteral("stat"));
    if (stat > 0 && stat < db.defaults.values.size() && !db.fields.at(stat).choices.isEmpty())
        db.defaults.values[stat].setText(db.fields.at(stat).choices.first());
}

QString newCollectionId()
{
    // Seeded with the milliseconds since midnight; one 32-bit value is written as lowercase
    // hexadecimal without leading zeros, for example 255 gives "ff".
    QRandomGenerator gen(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    return QString::number(gen.generate(), 16);
}

void setNewCollectionHeader(CCollectionDB &db, const QString &name, const QImage &picture)
{
    db.name = name;
    db.image = picture;
    db.collectionId = newCollectionId();
    // The fixed header value every new collection is given.
    db.headerValue = 100;
}

QImage defaultCollectionPicture(const QString &imagesFolder)
{
    // The file is not checked; if it is missing the picture is a null image.
    return QImage(imagesFolder + QStringLiteral("ctbook01.png"));
}
