/*
 * Lets callers reach the recorder without including the AppModel header.
 */
#include "app/AppModelRecorder.h"

#include "uploads/AppModel.h"

RecorderController *appModelRecorder(AppModel &model)
{
    return model.recorder();
}
