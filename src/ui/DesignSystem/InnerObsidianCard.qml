import QtQuick

ObsidianCard {
    tintOpacity: 0.05
}
