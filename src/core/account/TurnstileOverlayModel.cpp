#include "TurnstileOverlayModel.h"

TurnstileOverlayModel::TurnstileOverlayModel(TurnstileGate *gate, QObject *parent) : QObject(parent), m_gate(gate)
{
    connect(m_gate, &TurnstileGate::needsInteractionChanged, this, &TurnstileOverlayModel::changed);
    connect(m_gate, &TurnstileGate::enabledChanged, this, &TurnstileOverlayModel::changed);
}
