#include "app/main/MainForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *statusPanel(QWidget *parent, const char *name, int width)
{
    auto *panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (width > 0)
        panel->setFixedWidth(width);
    return panel;
}

} // namespace

void TMainForm::BuildLayout()
{
    PFolders = new QWidget(this);
    PFolders->setObjectName(QStringLiteral("PFolders"));
    setCentralWidget(PFolders);
    PStatus = new QWidget(this);
    PStatus->setObjectName(QStringLiteral("PStatus"));
    PStatus->setFixedHeight(20);
    auto *statusLayout = new QHBoxLayout(PStatus);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    PLeftStatus = statusPanel(PStatus, "PLeftStatus", 0);
    PRightStatus = statusPanel(PStatus, "PRightStatus", 126);
    statusLayout->addWidget(PLeftStatus, 1);
    statusLayout->addWidget(PRightStatus);
    auto *bottom = new QWidget(PFolders);
    auto *folderLayout = new QVBoxLayout(PFolders);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(bottom, 1);
    folderLayout->addWidget(PStatus);

}
