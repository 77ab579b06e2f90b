#pragma once

class QWidget;

// One more pad of a chosen kit for a trip being settled, numbered after the kit's last pad.
class TfrmLancBlocoAvulso {
public:
    // Opens the screen for the trip; true when a pad was written.
    static bool lancaAvulso(QWidget* opener, int codlote);
};
