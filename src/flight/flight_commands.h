// Take-off and park, called by the keys and by the panel.
#pragma once

void StartFlight();
void Park();
