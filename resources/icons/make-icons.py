#!/usr/bin/python3
"""Writes the symbol icon set: one 24x24 SVG per system symbol name the views use.

Icons are drawn in black; the view tints them. Run from this folder: ./make-icons.py
"""
import os

S = 'fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
F = 'fill="#000"'

def circle(cx, cy, r, fill=False):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {F if fill else S}/>'

def path(d, fill=False, extra=''):
    return f'<path d="{d}" {F if fill else S} {extra}/>'

def rect(x, y, w, h, r=0, fill=False):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {F if fill else S}/>'

def knock(d):
    """A white stroke on a filled shape, cut out when tinted (drawn as a hole with evenodd)."""
    return f'<path d="{d}" fill="none" stroke="#fff" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>'

CHECK = 'M7 12.5l3.2 3.2L17 9'
XM = 'M8 8l8 8M16 8l-8 8'
PLUS = 'M12 7v10M7 12h10'
SHIELD = 'M12 3l7 3v5c0 4.6-3 8.4-7 10-4-1.6-7-5.4-7-10V6z'
LOCK_BODY = (5, 11, 14, 10)
BELL = 'M6 17h12l-1.5-2V11a4.5 4.5 0 0 0-9 0v4z'
MOON = 'M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z'
STAR = 'M12 3l2.7 5.6 6.1.8-4.4 4.3 1 6.1L12 17l-5.4 2.8 1-6.1L3.2 9.4l6.1-.8z'
FLAME = 'M12 3c1 3.5 5 5.5 5 10a5 5 0 0 1-10 0c0-2.2 1-3.6 2.2-4.6.2 1.6 1 2.6 2 3 0-3.3.3-5.7.8-8.4z'
BOLT = 'M13 2L5 13h6l-1 9 8-11h-6z'
MIC = 'M12 3a3 3 0 0 1 3 3v5a3 3 0 0 1-6 0V6a3 3 0 0 1 3-3z'

ICONS = {
    'checkmark': path(CHECK.replace('M7 12.5', 'M5 12.5').replace('l3.2 3.2L17 9', 'l4.5 4.5L19 7')),
    'xmark': path('M6 6l12 12M18 6L6 18'),
    'plus': path('M12 5v14M5 12h14'),
    'minus': path('M5 12h14'),
    'circle': circle(12, 12, 9),
    'largecircle.fill.circle': circle(12, 12, 9) + circle(12, 12, 5, True),
    'checkmark.circle': circle(12, 12, 9) + path(CHECK),
    'checkmark.circle.fill': circle(12, 12, 10, True) + knock(CHECK),
    'xmark.circle.fill': circle(12, 12, 10, True) + knock(XM),
    'plus.circle.fill': circle(12, 12, 10, True) + knock(PLUS),
    'exclamationmark.circle': circle(12, 12, 9) + path('M12 7.5v5.5M12 16.5v.1'),
    'exclamationmark.triangle': path('M12 3.5L21.5 20h-19z') + path('M12 9.5v5M12 17.5v.1'),
    'exclamationmark.triangle.fill': path('M12 2.5L22.5 20.5h-21z', True) + knock('M12 9.5v5M12 17.5v.1'),
    'arrow.down.circle.fill': circle(12, 12, 10, True) + knock('M12 7v9M8 12.5l4 4 4-4'),
    'arrow.clockwise': path('M19 12a7 7 0 1 1-2.1-5') + path('M17.5 3.5v4h-4'),
    'clock.arrow.circlepath': path('M4 12a8 8 0 1 0 2.4-5.7') + path('M3.5 3.5v4h4') + path('M12 8v4.5l3 2'),
    'arrow.uturn.backward': path('M9 14L4 9l5-5') + path('M4 9h10a6 6 0 0 1 0 12h-3'),
    'arrow.up.forward.app': rect(3.5, 5.5, 15, 15, 3.5) + path('M11 13l9-9M14 4h6v6'),
    'arrow.up.arrow.down': path('M8 20V4M4 8l4-4 4 4') + path('M16 4v16M12 16l4 4 4-4'),
    'chevron.left': path('M15 5l-7 7 7 7'),
    'chevron.right': path('M9 5l7 7-7 7'),
    'chevron.up.chevron.down': path('M8 9l4-4 4 4M8 15l4 4 4-4'),
    'chevron.left.forwardslash.chevron.right': path('M7 7l-5 5 5 5M17 7l5 5-5 5M14 4l-4 16'),
    'play.fill': path('M7 4.5v15a1 1 0 0 0 1.5.9l12-7.5a1 1 0 0 0 0-1.8l-12-7.5A1 1 0 0 0 7 4.5z', True),
    'pause.fill': rect(5.5, 4, 4.5, 16, 1.2, True) + rect(14, 4, 4.5, 16, 1.2, True),
    'stop.fill': rect(5, 5, 14, 14, 2.5, True),
    'play.rectangle.fill': rect(2, 4.5, 20, 15, 4, True) + '<path d="M10 9v6l5-3z" fill="#fff"/>',
    'shield.fill': path(SHIELD, True),
    'shield.slash': path(SHIELD) + path('M3 3l18 18'),
    'lock.shield': path(SHIELD) + rect(9, 11, 6, 5, 1) + path('M10 11V9.5a2 2 0 0 1 4 0V11'),
    'lock.shield.fill': path(SHIELD, True) + '<rect x="9" y="11" width="6" height="5" rx="1" fill="#fff"/>'
        + knock('M10 11V9.5a2 2 0 0 1 4 0V11'),
    'lock.fill': rect(*LOCK_BODY, 2.5, True) + path('M8 11V8a4 4 0 0 1 8 0v3'),
    'key.fill': circle(7.5, 12, 4.5, True) + path('M12 12h9M18 12v3M15.5 12v2.5') + '<circle cx="6.5" cy="12" r="1.4" fill="#fff"/>',
    'moon.fill': path(MOON, True),
    'moon.stars.fill': path(MOON, True) + path('M17 3v4M15 5h4', False),
    'bell.fill': path(BELL, True) + path('M10 19.5a2 2 0 0 0 4 0'),
    'bell': path(BELL) + path('M10 19.5a2 2 0 0 0 4 0'),
    'star': path(STAR),
    'star.fill': path(STAR, True),
    'flame.fill': path(FLAME, True),
    'flame': path(FLAME),
    'bolt.fill': path(BOLT, True),
    'sparkles': path('M10 3l1.6 4.4L16 9l-4.4 1.6L10 15l-1.6-4.4L4 9l4.4-1.6z', True)
        + path('M18 13l.9 2.1L21 16l-2.1.9L18 19l-.9-2.1L15 16l2.1-.9z', True),
    'wand.and.stars': path('M4 20L15 9') + path('M13.5 7.5l3 3') + path('M18 3v3M16.5 4.5h3M20 10v2M19 11h2M10 3v2M9 4h2'),
    'magnifyingglass': circle(10.5, 10.5, 6.5) + path('M15.5 15.5L21 21'),
    'trash': path('M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13') + path('M10 11v5M14 11v5'),
    'pencil': path('M4 20l1-4L16 5l3 3L8 19z') + path('M14 7l3 3'),
    'pencil.and.outline': path('M6 16l.8-3.2L15 4.6l2.4 2.4-8.2 8.2z') + path('M3 20.5h18'),
    'link': path('M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1') + path('M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1'),
    'repeat': path('M4 11V9a3 3 0 0 1 3-3h12M16 3l3 3-3 3') + path('M20 13v2a3 3 0 0 1-3 3H5M8 21l-3-3 3-3'),
    'envelope': rect(3, 5.5, 18, 13, 2.5) + path('M3.5 7l8.5 6 8.5-6'),
    'square.and.arrow.down': path('M8 10H6a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-7a2 2 0 0 0-2-2h-2') + path('M12 3v11M8.5 10.5L12 14l3.5-3.5'),
    'square.grid.2x2': rect(4, 4, 7, 7, 1.5) + rect(13, 4, 7, 7, 1.5) + rect(4, 13, 7, 7, 1.5) + rect(13, 13, 7, 7, 1.5),
    'slider.horizontal.3': path('M4 6h16M4 12h16M4 18h16') + circle(9, 6, 2, True) + circle(15, 12, 2, True) + circle(7, 18, 2, True),
    'line.3.horizontal.decrease': path('M4 7h16M7 12h10M10 17h4'),
    'list.bullet.rectangle': rect(3, 4, 18, 16, 3) + path('M10 9h7M10 12h7M10 15h7M7 9v.1M7 12v.1M7 15v.1'),
    'rectangle.stack.fill': rect(3, 9, 18, 12, 2.5, True) + path('M5 6h14M7.5 3h9'),
    'note.text': rect(4, 3, 16, 18, 3) + path('M8 8h8M8 12h8M8 16h5'),
    'book.fill': path('M4 5a2 2 0 0 1 2-2h13v15H6a2 2 0 0 0-2 2z', True) + path('M4 20a2 2 0 0 0 2 1.5h13V18'),
    'books.vertical.fill': rect(3, 4, 4, 16, 1, True) + rect(8.5, 4, 4, 16, 1, True) + path('M14.5 5.5l3.7-1 3.3 14.5-3.7 1z', True),
    'graduationcap.fill': path('M12 4L1.5 9 12 14l10.5-5z', True) + path('M6 11.5V16c1.5 1.6 3.7 2.5 6 2.5s4.5-.9 6-2.5v-4.5l-6 2.8z', True) + path('M21 9.5V15'),
    'gearshape.fill': path('M10.3 2.5h3.4l.5 2.6 1.6.7 2.2-1.5 2.4 2.4-1.5 2.2.7 1.6 2.6.5v3.4l-2.6.5-.7 1.6 1.5 2.2-2.4 2.4-2.2-1.5-1.6.7-.5 2.6h-3.4l-.5-2.6-1.6-.7-2.2 1.5-2.4-2.4 1.5-2.2-.7-1.6-2.6-.5v-3.4l2.6-.5.7-1.6-1.5-2.2 2.4-2.4 2.2 1.5 1.6-.7z', True)
        + '<circle cx="12" cy="12" r="3.2" fill="#fff"/>',
    'app.fill': rect(3, 3, 18, 18, 5, True),
    'hammer.fill': path('M4 8l5-5h5l1 2h-4l-1 2 1.5 1.5L7 13z', True) + path('M10.5 10l9 9.5a1.5 1.5 0 0 1-2 2L9 12', True),
    'person.2': circle(9, 8, 3.5) + path('M2.5 20a6.5 6.5 0 0 1 13 0') + circle(17, 9, 2.8) + path('M16.5 14a5 5 0 0 1 5.5 5'),
    'brain.head.profile': path('M6 21v-4.5A8 8 0 1 1 19 10l1.8 4h-2.3v3a2 2 0 0 1-2 2H14v2') + path('M10 8.5a2 2 0 0 1 4 0 2 2 0 0 1 0 4h-2'),
    'figure.run': circle(15, 4, 2, True) + path('M6 11l3.5-3 4 1 2 4 3 1M9.5 8L8 14l4 2-1.5 6M8 14l-3 5'),
    'dumbbell.fill': rect(2, 9, 3, 6, 1, True) + rect(5, 6.5, 3.5, 11, 1, True) + rect(15.5, 6.5, 3.5, 11, 1, True) + rect(19, 9, 3, 6, 1, True) + path('M8.5 12h7'),
    'drop.fill': path('M12 2.5c3.5 4.5 6.5 8.2 6.5 12a6.5 6.5 0 0 1-13 0c0-3.8 3-7.5 6.5-12z', True),
    'leaf.fill': path('M20 4C9 4 4 9 4 16c0 1.5.3 2.7.8 3.7C10 19 19 16 20 4z', True) + path('M3 21c3-5 6-8 11-11'),
    'iphone.slash': rect(6.5, 2.5, 11, 19, 2.5) + path('M3 3l18 18'),
    'hand.raised.fill': path('M7 12V6.5a1.5 1.5 0 0 1 3 0V11V4.5a1.5 1.5 0 0 1 3 0V11V5.5a1.5 1.5 0 0 1 3 0V12V8.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7c-2.8 0-4.4-1.3-6-3.5L3.5 14a1.5 1.5 0 0 1 2.3-1.9z', True),
    'chart.xyaxis.line': path('M4 3v17h17') + path('M7 15l4-5 3 3 6-7'),
    'chart.bar.xaxis': path('M3 21h18') + rect(5, 12, 3, 6, 1, True) + rect(10.5, 6, 3, 12, 1, True) + rect(16, 9, 3, 9, 1, True),
    'waveform': path('M3 12h1M7 8v8M11 4v16M15 7v10M19 10v4M21 12h0'),
    'waveform.path.ecg': path('M2 12h4l2-5 4 10 3-8 2 3h5'),
    'gauge.with.dots.needle.33percent': path('M4.5 18a9 9 0 1 1 15 0') + path('M12 13.5L8.5 9') + circle(12, 14, 1.6, True),
    'point.3.connected.trianglepath.dotted': circle(12, 4.5, 2.2, True) + circle(4.5, 18.5, 2.2, True) + circle(19.5, 18.5, 2.2, True) + path('M10.8 7l-5 9M13.2 7l5 9M7 18.5h10', False, 'stroke-dasharray="1 2.5"'),
    'mic.fill': path(MIC, True) + path('M6 11a6 6 0 0 0 12 0M12 17v4M9 21h6'),
    'mic.slash.fill': path(MIC, True) + path('M6 11a6 6 0 0 0 12 0M12 17v4M9 21h6') + path('M3 3l18 18'),
    'calendar': rect(3.5, 5, 17, 16, 3) + path('M3.5 10h17M8 3v4M16 3v4'),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, body in sorted(ICONS.items()):
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
               + body + '</svg>\n')
        with open(os.path.join(here, name + '.svg'), 'w') as f:
            f.write(svg)
    with open(os.path.join(here, 'symbols.txt'), 'w') as f:
        f.write('\n'.join(sorted(ICONS)) + '\n')
    print(len(ICONS), 'icons')


if __name__ == '__main__':
    main()
