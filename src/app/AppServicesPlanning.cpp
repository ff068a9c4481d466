#include "AppServices.h"

void AppServices::buildPlanning(QObject *) {}

void AppServices::wirePlanning() {}
