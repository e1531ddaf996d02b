// A lower library reaching up a layer.
#include <high/High.h>
