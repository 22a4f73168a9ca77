// Character model update and the model draw passes of the task list.
#pragma once

void charmodel_frame_update();
void model_pose_pass();
void model_opaque_pass();
void model_main_pass();
