// env: KVN_AUDIO_BACKEND=
// A first run with the system's sound devices (none on most test machines):
// the sound library's own errors stay out of the terminal, and the program
// says where its data folder is. first_run.check.sh reads what it printed.
"first run ok";
