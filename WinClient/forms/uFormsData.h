#pragma once
// The data module and its client datasets, as the forms use them.
#include "ClientDataSet.h"
#include "uDataModule.h"
