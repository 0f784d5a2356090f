#pragma once
// The data module and client datasets for files that also use the grid. The grid library
// and the dataset both declare a TFieldType of their own; inside the forms the dataset's
// one goes by the name TDataFieldType.
#define TFieldType TDataFieldType
#include "ClientDataSet.h"
#include "uDataModule.h"
#undef TFieldType
