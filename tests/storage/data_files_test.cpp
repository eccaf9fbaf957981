#include "data_files.h"
