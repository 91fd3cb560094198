#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The choice among several of the scanner's USB bridges plugged in at once:
// one row a bridge, its description and its serial number; OK only while a
// row is selected.
class UsbPortChooser : public QDialog {
    Q_OBJECT
public:
    struct Device {
        QString description;
        QString serial;
    };

    UsbPortChooser(QWidget* owner, const QList<Device>& devices, const QString& caption,
                   const QString& okText, const QString& cancelText);

    // Shows the chooser modally: the chosen bridge's serial number, or ""
    // when the user cancelled.
    QString Run();
    void PortListSelectItem();

    QTreeWidget* FUSBList = nullptr;
    QPushButton* FUSBOkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
