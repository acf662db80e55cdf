#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTimer;

// The quick search of the collection window's command row: a text field and
// the field it searches ("All fields" first). Typing asks for a search once
// the typing pauses; Escape, the clear button, an emptied text and another
// field choice ask at once. The window does the searching.
class CQuickSearch : public QWidget
{
    Q_OBJECT
public:
    // How long typing must pause before the search runs.
    static constexpr int kPauseMs = 300;

    explicit CQuickSearch(QWidget *parent = nullptr);

    // The fields offered after "All fields" (captions, and the field index
    // each stands for). The chosen field stays chosen while it is offered.
    void setFields(const QStringList &captions, const QList<int> &fields);
    // The chosen field's index, -1 for all fields.
    int field() const;
    QString text() const;
    // Empties the text without asking for a search (a collection was opened).
    void reset();
    // Runs a pending search now.
    void searchNow();
    // Puts the keyboard into the text, its text selected.
    void focusText();

    QLineEdit *edit = nullptr;
    QComboBox *fieldBox = nullptr;

signals:
    void searchRequested(int field, const QString &text);
    // Down in the text: the user goes on to the books found (a pending
    // search has run first).
    void resultsWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString tr(const QString &text) const;

    QTimer *m_pause = nullptr;
    QList<int> m_fields;
};
