#pragma once
// The "Compass Heading" picker: a list of the headings on the diagram row's field
// "Orientation". Choosing an item writes it into the field; the caller connects the data
// source and posts.

#include <QDialog>

class QListWidget;
class QPushButton;
namespace orv::dataui {
class DataSource;
class FieldLink;
}

class TForm_MTOrient : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTOrient(QWidget *owner = nullptr);

    void SetDataSource(orv::dataui::DataSource *source);

    QListWidget *DBListBox1;
    QPushButton *BitBtn1;

public slots:
    void DBListBox1DblClick();

private:
    orv::dataui::FieldLink *m_link = nullptr;
};
