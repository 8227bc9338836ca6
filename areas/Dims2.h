#pragma once
// "Area Component Entry" with the room's floor plan: the plain component entry, and in
// addition every component placed on the plan (its wall, its distance along that wall, a
// closet's door type, a door's hinge side and swing), the plan drawn live beside the
// tree with the selected component in red, two photo links of the area, the flood boxes
// ticked from the room name and the advisory about garages. The adjuster edition's area
// tree opens this one; the contractor edition keeps the plain one.

#include "areas/Dims.h"

#include <QGroupBox>

#include <functional>
#include <memory>

class QButtonGroup;
class QPainter;

// The area-tree entry of the running edition: with the floor plan in the adjuster
// edition, the plain one in the contractor edition.
std::unique_ptr<TAreaDimsScreen> NewAreaDimsScreen(QWidget *owner = nullptr);

// A tree item's text: the description, a blank and the component's measures in feet and
// inches, for example Kitchen (12'x10'x8') or Door (3'x6'8").
QString ComponentCaption(const QString &description, const TDimData &record);

// Shows advisory `advisoryId` of the data root with only its close button. The program
// sets it (the advisory form lives above this library); unset, nothing is shown.
std::function<void(QWidget *owner, int advisoryId)> &AreaAdvisoryNotice();

// A titled group of radio buttons with one choice or none (-1).
class TDimsRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TDimsRadioGroup(const QString &name, const QString &title, const QStringList &items, QWidget *parent);
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void Click();

private:
    QButtonGroup *m_buttons;
};

class TAreaDimsScreen2 : public TAreaDimsScreen {
    Q_OBJECT
public:
    explicit TAreaDimsScreen2(QWidget *owner = nullptr);
    ~TAreaDimsScreen2() override;

    // Set while the selected component's options are shown; the option handlers do
    // nothing meanwhile.
    bool ComponentsLoading = false;
    // The selected component, drawn in red; 0 until one is selected.
    int SelectedComponentSequence = 0;

    void FormShow() override;
    void RListClick() override;
    void ShowQuantitiesRecap() override;
    void SNSquareExit() override;
    void LUNameChange() override;
    void LUNameExit() override;
    void BBSquareClick(int sectionType) override;
    void BBPgramClick(int sectionType) override;
    void BitBtn1Click() override;

    void AreaCanvasPaint(QPainter &canvas);
    void RGQuadrantClick();
    void RGDoorClick();
    void RGHingeClick();
    void RGSwingClick();
    void DBCBDrawClick();
    void SPClear1Click();
    void SBClear2Click();

    QWidget *AreaCanvas;
    QCheckBox *DBCBDraw;
    TDimsRadioGroup *RGQuadrant, *RGDoor, *RGHinge, *RGSwing;
    TXXMeasureDBEdit *EOffset;
    QComboBox *DBLCBPic1, *DBLCBPic2;
    QPushButton *SPClear1, *SBClear2;
    std::unique_ptr<orv::db::Table> ImageTable1, ImageTable2;

protected:
    void recompute() override;
    void NewComponentDefaults(int sectionType) override;

private:
    void optionClick(TDimsRadioGroup *group, const char *field);
    void afterAddOrDelete();
    // Posts the component row being edited and puts it back into edit.
    void storeComponentRow();
    void setEditEnabled(QWidget *edit, bool enabled);
    void captionSelected(const QString &description);
    bool drawn() const;

    bool m_garageNamed = false;
};
