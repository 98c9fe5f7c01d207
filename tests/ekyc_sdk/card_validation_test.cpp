#include "ekyc_sdk/card_validation.h"
