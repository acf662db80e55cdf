#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class CAppSettings;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The editor of a short list of texts ("Text List" fields such as the
// authors): an editable box for the text to add, which the item form fills
// with the collection's persons, and the list of texts.
class CSLManager : public QWidget
{
    Q_OBJECT
public:
    CSLManager(int maximum, CAppSettings *settings, QWidget *parent = nullptr);

    // The texts of the list, in order.
    QStringList texts() const;
    // Replaces the list by the texts, makes the first one current and
    // refreshes the buttons.
    void setTexts(const QStringList &texts);
    int maximum() const { return m_maximum; }

    // Enables "Add" while there is room, and the other buttons while the list
    // holds a text ("Update" only while the box holds a text as well).
    void refreshButtons();

    QComboBox *combo = nullptr;
    QListWidget *list = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *updateButton = nullptr;
    QPushButton *delButton = nullptr;
    QPushButton *firstButton = nullptr;
    QPushButton *clearButton = nullptr;

    // Asks a question; true for yes. Replaceable for tests.
    std::function<bool(const QString &)> confirm;
    // Shows an error message. Replaceable for tests.
    std::function<void(const QString &)> showError;

public slots:
    void OnAdd();
    void OnDelete();
    void OnChange();
    void OnClearAll();
    void OnMoveFirst();
    void OnItemDoubleClicked(QListWidgetItem *item);

private:
    QString tr(const QString &text) const;
    // The box's text, trimmed, with inner runs of white space made one blank.
    QString enteredText() const;

    CAppSettings *m_settings;
    int m_maximum;
};
