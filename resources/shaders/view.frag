#version 440
// A premultiplied view over black or a checkerboard, always opaque; the
// overlay pass passes its texel through.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    vec4 u_rect;
    vec2 u_cell;
    int u_overlay;
} ubuf;

layout(binding = 1) uniform sampler2D u_tex;

void main()
{
    vec4 c = texture(u_tex, v_uv);
    if (ubuf.u_overlay == 1) {
        fragColor = c;
        return;
    }
    vec3 bg = vec3(0.0);
    if (ubuf.u_cell.x > 0.0) {
        vec2 q = floor(v_uv / ubuf.u_cell);
        bg = mod(q.x + q.y, 2.0) < 1.0 ? vec3(0.227, 0.239, 0.259) : vec3(0.173, 0.184, 0.200);
    }
    fragColor = vec4(c.rgb + bg * (1.0 - c.a), 1.0);
}
