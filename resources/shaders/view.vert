#version 440
// The monitors' quad: a_pos placed at u_rect in clip coordinates.
layout(location = 0) in vec2 a_pos;
layout(location = 0) out vec2 v_uv;

layout(std140, binding = 0) uniform buf {
    vec4 u_rect;
    vec2 u_cell;
    int u_overlay;
} ubuf;

out gl_PerVertex { vec4 gl_Position; };

void main()
{
    v_uv = a_pos;
    gl_Position = vec4(ubuf.u_rect.xy + a_pos * ubuf.u_rect.zw, 0.0, 1.0);
}
